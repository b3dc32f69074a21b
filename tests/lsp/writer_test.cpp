// Each record writer against the general writer of support/json.h, which
// sorts the members of the same record built as a JSON value: the texts
// must be the same, escapes and numbers of every length included.
#include "lsp/writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/json.hpp>

namespace qosa::lsp {
namespace {

namespace json = boost::json;

// Texts that need escapes, and some that do not.
const std::vector<std::string> texts = {"", "x", "a\"b\\c", "ç😀\t\n\r\x01\x1f", "ok/</script>"};
// Zero, the values on both sides of several changes in decimal width (9/10, 99/100, 9999/10000)
// and the largest uint32, so a number is checked at widths from one digit to ten.
const std::vector<std::uint32_t> numbers = {0, 7, 10, 99, 100, 9999, 10000, 123456789, 4294967295u};

// Writes one record into an empty string, so the comparison sees exactly the text that record
// produces and nothing left from an earlier call.
template <class Record>
std::string written(const Record& record) {
  std::string out;
  write_json(out, record);
  return out;
}

// The reference side of every comparison. Because it sorts members, each record writer must put
// out its members in key order for the texts to match, while the objects built below may list them
// in any order.
std::string general(const json::value& value) { return support::to_json_text(value); }

// The reference value of a Position, which the Range reference below nests for its start and end.
json::value value_of(const Position& p) { return json::object{{"line", p.line}, {"character", p.character}}; }
json::value value_of(const Range& r) { return json::object{{"start", value_of(r.start)}, {"end", value_of(r.end)}}; }

// Pairs each number with the one three places later, wrapping round, and gives the start {a, b}
// and the end {b, a}. Line and character thus each take every value. For example, i = 7 gives a =
// 123456789 and b = numbers[10 % 9] = 7, so the start is {123456789, 7} and the end is {7,
// 123456789}.
std::vector<Range> ranges() {
  std::vector<Range> out;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::uint32_t a = numbers[i];
    const std::uint32_t b = numbers[(i + 3) % numbers.size()];
    out.push_back(Range{{a, b}, {b, a}});
  }
  return out;
}

// A Position on its own and a Range built from two of them, over every generated range.
TEST(Writer, PositionAndRange) {
  for (const Range& r : ranges()) {
    EXPECT_EQ(written(r.start), general(value_of(r.start)));
    EXPECT_EQ(written(r), general(value_of(r)));
  }
}

// The uri and the new text go through the same escaping cases as each other, against every range.
TEST(Writer, LocationAndTextEdit) {
  for (const std::string& t : texts) {
    for (const Range& r : ranges()) {
      EXPECT_EQ(written(Location{t, r}), general(json::object{{"uri", t}, {"range", value_of(r)}}));
      std::string edit;
      // "newText" sorts before "range", so the head carries the opening brace, the escaped text
      // and the range key. The range follows it, and the caller closes the object with '}'.
      append_text_edit_head(edit, t);
      write_json(edit, r);
      edit += '}';
      EXPECT_EQ(edit, general(json::object{{"range", value_of(r)}, {"newText", t}}));
    }
  }
}

TEST(Writer, HoverAndPrepareRename) {
  for (const std::string& t : texts) {
    // Hover contents are a markdown object that holds the text as its value.
    EXPECT_EQ(written(Hover{t}), general(json::object{{"contents", {{"kind", "markdown"}, {"value", t}}}}));
    const Range r = ranges()[2];
    EXPECT_EQ(written(PrepareRenameResult{r, t}), general(json::object{{"range", value_of(r)}, {"placeholder", t}}));
  }
}

TEST(Writer, CompletionItem) {
  for (const std::string& t : texts) {
    // Bits 1, 2 and 4 choose documentation, insertText and insertTextFormat, so the 8 values cover
    // each optional member present or absent in every combination. An absent optional is left out
    // rather than written as null.
    for (int optional_members = 0; optional_members < 8; ++optional_members) {
      CompletionItem item{t + "l", CompletionItemKind::Function, t + "d", std::nullopt, std::nullopt, std::nullopt};
      json::object value{{"label", item.label}, {"kind", 3}, {"detail", item.detail}};
      if (optional_members & 1) {
        item.documentation = t;
        value["documentation"] = json::object{{"kind", "markdown"}, {"value", t}};
      }
      if (optional_members & 2) {
        item.insert_text = t + "i";
        value["insertText"] = *item.insert_text;
      }
      if (optional_members & 4) {
        item.insert_text_format = InsertTextFormat::Snippet;
        value["insertTextFormat"] = 2;
      }
      EXPECT_EQ(written(item), general(value));
    }
  }
}

TEST(Writer, SignatureHelp) {
  for (const std::string& t : texts) {
    for (std::size_t parameters = 0; parameters < 3; ++parameters) {
      // A signature with zero, one and two parameters, each parameter an object holding only its
      // label.
      SignatureInformation signature{t + "(", t + "doc", {}};
      json::array parameter_values;
      for (std::size_t i = 0; i < parameters; ++i) {
        signature.parameters.push_back({t + std::to_string(i)});
        parameter_values.push_back(json::object{{"label", t + std::to_string(i)}});
      }
      const json::object signature_value{
          {"label", signature.label}, {"documentation", signature.documentation}, {"parameters", parameter_values}};
      EXPECT_EQ(written(signature), general(signature_value));
      // activeParameter is the largest uint64, so the widest number a field can hold is checked
      // inside a nested record.
      const SignatureHelp help{{signature}, 0, 18446744073709551615u};
      EXPECT_EQ(written(help), general(json::object{{"signatures", json::array{signature_value}},
                                                    {"activeSignature", 0},
                                                    {"activeParameter", 18446744073709551615u}}));
    }
  }
}

TEST(Writer, InlayHint) {
  for (const std::string& t : texts) {
    // paddingLeft takes three states: absent, true and false. Absent leaves the member out, while
    // false is written. paddingRight covers absent and true.
    for (const std::optional<bool> left : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
      for (const std::optional<bool> right : {std::optional<bool>(), std::optional<bool>(true)}) {
        const InlayHint hint{{4, 10000}, t, InlayHintKind::parameter, left, right};
        json::object value{{"position", value_of(hint.position)}, {"label", t}, {"kind", 2}};
        if (left) value["paddingLeft"] = *left;
        if (right) value["paddingRight"] = *right;
        EXPECT_EQ(written(hint), general(value));
      }
    }
  }
}

TEST(Writer, CodeAction) {
  // A range kept as the client sent it, with members out of key order, a null and a non-ASCII
  // string, must come out as that same value inside the edit. null_range is a raw null used as a
  // command argument.
  const RawJson received{json::parse(R"({"z":1,"end":{"line":2},"a":[{"y":null,"b":"ç"}]})")};
  const RawJson null_range{nullptr};
  for (const std::string& t : texts) {
    const CodeAction edit{t + "title", "quickfix", CodeActionEdit{t, &received, t + "new"}, std::nullopt};
    EXPECT_EQ(written(edit),
              general(json::object{{"title", t + "title"},
                                   {"kind", "quickfix"},
                                   {"edit", {{"changes", {{t, json::array{json::object{{"newText", t + "new"},
                                                                                        {"range", received.value}}}}}}}}}));
    // Both ends are one ClientPoint, so the range is empty. Its line is the largest uint64 and its
    // character is 2^32, one more than any uint32, so these values are written without being
    // narrowed.
    const CodeAction point{"p", "k", CodeActionEdit{t, ClientPoint{18446744073709551615u, 4294967296u}, ""}, std::nullopt};
    const json::object at{{"line", 18446744073709551615u}, {"character", 4294967296u}};
    EXPECT_EQ(written(point),
              general(json::object{{"title", "p"},
                                   {"kind", "k"},
                                   {"edit", {{"changes", {{t, json::array{json::object{
                                                                 {"newText", ""},
                                                                 {"range", {{"start", at}, {"end", at}}}}}}}}}}}));
    const std::string command_title = t + "ct";
    // The command's arguments are the text followed by the raw null, in that order.
    const CodeAction command{"c", "refactor", std::nullopt, CodeActionCommand{command_title, "qosa.x", t, &null_range}};
    EXPECT_EQ(written(command),
              general(json::object{{"title", "c"},
                                   {"kind", "refactor"},
                                   {"command", {{"title", t + "ct"},
                                                {"command", "qosa.x"},
                                                {"arguments", json::array{json::value(t), nullptr}}}}}));
  }
}

TEST(Writer, Diagnostics) {
  for (const std::string& t : texts) {
    // Severity 1 and a fixed source, with the message carrying the escape cases.
    const Diagnostic d{ranges()[1], 1, "QOSA", t};
    const json::object value{{"range", value_of(d.range)}, {"severity", 1}, {"source", "QOSA"}, {"message", t}};
    EXPECT_EQ(written(d), general(value));
    EXPECT_EQ(written(PublishDiagnosticsParams{t, {d, d}}),
              general(json::object{{"uri", t}, {"diagnostics", json::array{value, value}}}));
    // A document with no diagnostics still writes the member, as an empty array.
    EXPECT_EQ(written(PublishDiagnosticsParams{t, {}}), general(json::object{{"uri", t}, {"diagnostics", json::array{}}}));
  }
}

TEST(Writer, DocumentSymbol) {
  for (const std::string& t : texts) {
    for (const bool detail : {false, true}) {
      const std::string detail_text = t + "d";
      // Without detail the member is written as null rather than left out. SymbolKind::struct_ is
      // written as 23.
      const SymbolRecord s{t, detail ? std::optional<std::string_view>(detail_text) : std::nullopt, ranges()[3],
                           ranges()[5], SymbolKind::struct_};
      EXPECT_EQ(written(s), general(json::object{{"name", t},
                                                 {"detail", detail ? json::value(detail_text) : json::value(nullptr)},
                                                 {"kind", 23},
                                                 {"range", value_of(s.range)},
                                                 {"selectionRange", value_of(s.selection_range)}}));
    }
  }
}

// The tokens include modifiers of 1024, a length of 10000 and a token on the largest uint32 line,
// so every field is checked at a wide value.
TEST(Writer, SemanticTokens) {
  const std::vector<SemanticToken> tokens = {{0, 3, 2, 15, 0}, {0, 9, 10000, 22, 1024}, {2, 0, 1, 8, 1},
                                              {4294967295u, 4294967295u, 1, 0, 0}};
  json::array data;
  std::uint32_t line = 0;
  std::uint32_t start = 0;
  // The reference encoding gives the line as a delta from the previous token. The start is a delta
  // only on the same line and absolute after a line change. For example, (0,3) then (0,9) gives 0
  // and 6, and then (2,0) gives 2 and 0.
  for (const SemanticToken& t : tokens) {
    for (std::uint32_t n : {t.line - line, t.line == line ? t.start - start : t.start, t.length, t.token_type,
                            t.token_modifiers}) {
      data.push_back(n);
    }
    line = t.line;
    start = t.start;
  }
  EXPECT_EQ(encode_semantic_tokens(tokens), general(json::object{{"data", data}}));
  // A line at a time gives the same text.
  std::string by_line;
  // Appending one token at a time only matches if the encoder keeps the previous line and start
  // across calls to append. finish completes the text.
  SemanticTokenEncoder encoder(by_line);
  for (const SemanticToken& t : tokens) encoder.append(std::span(&t, 1));
  encoder.finish();
  EXPECT_EQ(by_line, encode_semantic_tokens(tokens));
  // An empty token list must give exactly the text of empty_semantic_tokens.
  EXPECT_EQ(encode_semantic_tokens({}), empty_semantic_tokens());
}

TEST(Writer, CodeLenses) {
  std::string lenses;
  // One CodeLensJson is reused for every lens, and all lenses are appended to a single string that
  // is later handed to the sink.
  CodeLensJson lens_json;
  json::array expected;
  for (const std::string& t : texts) {
    for (const bool with_uri : {true, false}) {
      const std::string uri = "file:///" + t;
      const std::string title = t + "title";
      const CodeLens lens{ranges()[4], LensCommand{title, "qosa.runTest",
                                                   with_uri ? std::optional<std::string_view>(uri) : std::nullopt, t}};
      lens_json.write(lenses, lens, true);
      json::array arguments;
      // The uri is the first argument only when the command has one. The text is always the last
      // argument.
      if (with_uri) arguments.push_back(json::value(uri));
      arguments.push_back(json::value(t));
      expected.push_back(json::object{
          {"range", value_of(lens.range)},
          {"command", {{"title", t + "title"}, {"command", "qosa.runTest"}, {"arguments", arguments}}}});
    }
  }
  std::string out;
  // add_written takes lenses that were already written, and finish must close them into the single
  // array that the reference builds.
  CodeLensWriter sink(out);
  sink.add_written(lenses);
  sink.finish();
  EXPECT_EQ(out, general(expected));
}

// A line's records written again for another line number are the records
// written for that number, whatever their texts hold.
TEST(Writer, RenumberedLinesAreWrittenAnew) {
  std::vector<std::string> tricky = texts;
  // Texts that contain "line": or backslashes, so renumbering must give the same text as a fresh
  // write even where a name or title imitates the member being changed.
  for (const char* t : {R"("line":5)", R"(x","line":1})", R"(\"line\":)", R"(line\)", R"(\\)"}) tricky.push_back(t);
  const auto symbol = [](const std::string& t, std::uint32_t line) {
    return SymbolRecord{t, t, Range{{line, 0}, {line, 12}}, Range{{line, 3}, {line, 4}}, SymbolKind::variable};
  };
  const auto lens = [](const std::string& t, std::uint32_t line) {
    return CodeLens{Range{{line, 0}, {line, 7}}, LensCommand{t, "qosa.runTest", std::optional<std::string_view>(t), t}};
  };
  // Only 7 to 8 keeps the width of the number. The other pairs grow or shrink it, including 0 to
  // the largest uint32.
  for (const auto& [from, to] : {std::pair{7u, 8u}, {9u, 10u}, {10u, 9u}, {0u, 4294967295u}, {123456u, 0u}}) {
    std::string written, renumbered, expected;
    for (const std::string& t : tricky) {
      document_symbol_json(written, symbol(t, from));
      document_symbol_json(expected, symbol(t, to));
      CodeLensJson json;
      json.write(written, lens(t, from), true);
      json.write(expected, lens(t, to), true);
    }
    // Renumbering into a separate string must reproduce what writing the records at the new line
    // gives.
    renumber_line(renumbered, written, to);
    EXPECT_EQ(renumbered, expected) << from << " -> " << to;
    // In place only when the number keeps its width.
    std::string in_place = written;
    const bool same_width = std::to_string(from).size() == std::to_string(to).size();
    // The return value says whether renumbering in place happened. When it did not, the string
    // must be left exactly as it was written.
    EXPECT_EQ(renumber_line_in_place(in_place, from, to), same_width) << from << " -> " << to;
    EXPECT_EQ(in_place, same_width ? expected : written) << from << " -> " << to;
  }
}

// Places of a word across documents, as references and rename hand them over.
struct Places {
  // The shape of ranges that LocationList and WorkspaceEdit are given here: a count and a visit
  // over each range in order.
  struct Ranges {
    std::vector<Range> list;
    std::size_t size() const { return list.size(); }
    template <class Visit>
    void for_each(Visit&& visit) const {
      for (const Range& r : list) visit(r);
    }
  };
  std::vector<std::pair<std::string, Ranges>> documents;
  template <class Fn>
  void for_each_document(Fn&& fn) const {
    for (const auto& [uri, ranges] : documents) fn(std::string_view(uri), ranges);
  }
};

TEST(Writer, LocationsAndWorkspaceEdit) {
  // Three documents: a uri with a quote that needs escaping, a document with no ranges, and a
  // non-ASCII uri with one range.
  const Places places{{{"file:///a\"b", {{ranges()}}}, {"file:///c", {}}, {"file:///ç", {{{ranges()[0]}}}}}};
  for (const bool last : {false, true}) {
    json::array expected;
    for (const auto& [uri, ranges] : places.documents) {
      for (const Range& r : ranges.list) expected.push_back(json::object{{"uri", uri}, {"range", value_of(r)}});
    }
    std::optional<Location> declaration;
    // The declaration, when given, is expected as the last location, after every reference.
    if (last) {
      declaration = Location{"file:///d", ranges()[6]};
      expected.push_back(json::object{{"uri", "file:///d"}, {"range", value_of(ranges()[6])}});
    }
    EXPECT_EQ(written(LocationList<Places>{places, declaration}), general(expected));
  }
  for (const std::string& t : texts) {
    json::object changes;
    for (const auto& [uri, ranges] : places.documents) {
      json::array edits;
      for (const Range& r : ranges.list) edits.push_back(json::object{{"range", value_of(r)}, {"newText", t}});
      // A document with no ranges still appears in changes, keyed by its uri, with an empty edit
      // array.
      changes[uri] = edits;
    }
    EXPECT_EQ(written(WorkspaceEdit<Places>{t, places}), general(json::object{{"changes", changes}}));
  }
  // No documents and no declaration give an empty array.
  EXPECT_EQ(written(LocationList<Places>{Places{}, std::nullopt}), "[]");
}

}  // namespace
}  // namespace qosa::lsp
