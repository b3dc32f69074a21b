// The JSON text of the protocol's result records: the one place that writes
// them, each record's members written once, here, in byte-wise order of
// their names (the order the general writer of support/json.h sorts into).
//
// Small answers are records handed over whole. Large ones are streamed: a
// feature gives its records one at a time to a sink below (borrowed texts,
// nothing kept per record), or hands over a view that the writer walks, so no
// answer is built as a list first.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/protocol.h"
#include "support/json.h"

namespace qosa::lsp {

// ---------------------------------------------------------------------------
// Whole records

void write_json(std::string& out, const Position& position);
void write_json(std::string& out, const Range& range);
void write_json(std::string& out, const Location& location);
void write_json(std::string& out, const Hover& hover);
void write_json(std::string& out, const PrepareRenameResult& result);
void write_json(std::string& out, const CompletionItem& item);
void write_json(std::string& out, const ParameterInformation& parameter);
void write_json(std::string& out, const SignatureInformation& signature);
void write_json(std::string& out, const SignatureHelp& help);
void write_json(std::string& out, const InlayHint& hint);
void write_json(std::string& out, const CodeAction& action);
void write_json(std::string& out, const Diagnostic& diagnostic);
void write_json(std::string& out, const PublishDiagnosticsParams& params);

template <class T>
void write_json(std::string& out, const std::vector<T>& records) {
  out += '[';
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += ',';
    write_json(out, records[i]);
  }
  out += ']';
}

template <class T>
void write_json(std::string& out, const std::optional<T>& record) {
  if (record) {
    write_json(out, *record);
  } else {
    out += "null";
  }
}

// ---------------------------------------------------------------------------
// Into room already made: the writers of the streamed answers.

// Room a range takes at most.
inline constexpr std::size_t max_range_size = 62 + 4 * support::max_decimal_digits;

namespace detail {

// How the numbers of positions are written: lines and columns of the
// features' own records, and the 64-bit numbers a client sent.
struct SmallDecimal {
  [[gnu::always_inline]] char* operator()(char* p, std::uint32_t v) const { return support::write_small_decimal(p, v); }
};
struct Decimal {
  char* operator()(char* p, std::uint64_t v) const { return support::write_decimal(p, v); }
};

// {"character":..,"line":..}: the members of a position, for every kind of number.
template <class Number, class WriteLine = SmallDecimal, class WriteCharacter = SmallDecimal>
[[gnu::always_inline]] inline char* write_position_members(char* p, Number line, Number character) {
  p = support::write_bytes(p, R"({"character":)");
  p = WriteCharacter{}(p, character);
  p = support::write_bytes(p, R"(,"line":)");
  p = WriteLine{}(p, line);
  *p++ = '}';
  return p;
}

// {"end":{..},"start":{..}}
template <class Number, class WriteLine = SmallDecimal, class WriteCharacter = SmallDecimal>
[[gnu::always_inline]] inline char* write_range_members(char* p, Number start_line, Number start_character,
                                                        Number end_line, Number end_character) {
  p = support::write_bytes(p, R"({"end":)");
  p = write_position_members<Number, WriteLine, WriteCharacter>(p, end_line, end_character);
  p = support::write_bytes(p, R"(,"start":)");
  p = write_position_members<Number, WriteLine, WriteCharacter>(p, start_line, start_character);
  *p++ = '}';
  return p;
}

}  // namespace detail

[[gnu::always_inline]] inline char* write_position(char* p, const Position& at) {
  return detail::write_position_members(p, at.line, at.character);
}

[[gnu::always_inline]] inline char* write_range(char* p, const Range& range) {
  return detail::write_range_members(p, range.start.line, range.start.character, range.end.line, range.end.character);
}

// The start of a TextEdit, {"newText":..,"range":; the range and "}" follow.
void append_text_edit_head(std::string& out, std::string_view new_text);

// Records of one line as this writer wrote them, written again for the
// line's new number, when lines came or went before it: every "line" member
// takes `line`. No escaped text holds an unescaped quote, so none reads as
// a member's name.
void renumber_line(std::string& out, std::string_view written, std::uint32_t line);
// The same in place, for records written with `written_line`, when the new
// number has as many digits; false, with nothing changed, when it has not.
bool renumber_line_in_place(std::span<char> written, std::uint32_t written_line, std::uint32_t line);

// ---------------------------------------------------------------------------
// Sinks

// Stretches written before that a sink borrows, when it is given a place to
// note them, instead of copying them into the answer: large ones only, so an
// answer goes out in few pieces.
inline constexpr std::size_t borrowed_at_least = 16 * 1024;
void take_written(std::string& out, std::vector<Borrowed>* borrowed, std::string_view written);

// {"data":[...]}: ordered tokens, five integers each, relative to the token
// before; given a line at a time or all at once, or as lines encoded before.
class SemanticTokenEncoder {
 public:
  explicit SemanticTokenEncoder(std::string& out, std::vector<Borrowed>* borrowed = nullptr);
  void append(std::span<const SemanticToken> ordered);
  // Appends lines as encode_line wrote them, one after the other in line
  // order; a stretch may hold many.
  void append_encoded(std::string_view lines);
  void finish();  // closes the array and the object

  // The ordered tokens of one line, with a comma in front, as the answer
  // holds them: the first number is its deltaLine, the lines since the line
  // coloured before it; the others depend on nothing outside the line.
  static void encode_line(std::string& out, std::uint32_t delta_line, std::span<const SemanticToken> ordered);
  // A line encoded before, with another deltaLine.
  static void encode_delta_line(std::string& out, std::uint32_t delta_line, std::string_view encoded);

 private:
  std::string& out_;
  std::vector<Borrowed>* borrowed_;
  std::uint32_t prev_line_ = 0;
  std::uint32_t prev_start_ = 0;
  bool first_ = true;
};

// The answer when there are no tokens to give: {"data":[]}.
std::string empty_semantic_tokens();

// {"data":[...]} for ordered tokens, all at once.
std::string encode_semantic_tokens(std::span<const SemanticToken> ordered);

// A symbol's object, after a comma when asked; "detail" is null when absent.
void document_symbol_json(std::string& out, const SymbolRecord& symbol, bool comma = false);
inline void write_json(std::string& out, const SymbolRecord& symbol) { document_symbol_json(out, symbol); }

// [SymbolRecord, ...]
class DocumentSymbolWriter {
 public:
  explicit DocumentSymbolWriter(std::string& out, std::vector<Borrowed>* borrowed = nullptr);
  // Symbols written before, each by document_symbol_json after a comma.
  void add_written(std::string_view symbols);
  void finish();

 private:
  std::string& out_;
  std::vector<Borrowed>* borrowed_;
  bool first_ = true;
};

// Code lenses as JSON objects. The uri argument is mostly the same from lens
// to lens: it is escaped once.
class CodeLensJson {
 public:
  void write(std::string& out, const CodeLens& lens, bool comma);

 private:
  std::string_view last_uri_;
  std::string escaped_uri_;
};

// [CodeLens, ...]
class CodeLensWriter {
 public:
  explicit CodeLensWriter(std::string& out, std::vector<Borrowed>* borrowed = nullptr);
  // Lenses written before, each by CodeLensJson::write after a comma.
  void add_written(std::string_view lenses);
  void finish();

 private:
  std::string& out_;
  std::vector<Borrowed>* borrowed_;
  bool first_ = true;
};

// The sink of each kind of streamed record.
template <class Record>
struct SinkOf;
template <>
struct SinkOf<SemanticToken> {
  using type = SemanticTokenEncoder;
};
template <>
struct SinkOf<SymbolRecord> {
  using type = DocumentSymbolWriter;
};
template <>
struct SinkOf<CodeLens> {
  using type = CodeLensWriter;
};

// Features whose answer is streamed return a view that names the `record`
// it yields, hands its records to the matching sink in `stream`, and gives
// an `expected_size` of the answer's text, which sizes it up front (room
// left unused costs no page).
template <class T>
concept Streamed = requires(const T& t, typename SinkOf<typename T::record>::type& sink) {
  t.stream(sink);
  { t.expected_size() } -> std::convertible_to<std::size_t>;
};

// With `borrowed`, large stretches the source keeps are noted there rather
// than copied into `out`, which then needs no room for them.
template <Streamed T>
void write_json(std::string& out, const T& source, std::vector<Borrowed>* borrowed = nullptr) {
  if (!borrowed) out.reserve(out.size() + source.expected_size());
  typename SinkOf<typename T::record>::type sink(out, borrowed);
  source.stream(sink);
  sink.finish();
}

// ---------------------------------------------------------------------------
// Views the writer walks: the places of one word across documents.
//
// `places.for_each_document(fn)` calls fn(uri, ranges) per document, where
// `ranges.size()` bounds how many ranges it holds and `ranges.for_each(visit)`
// calls visit(const Range&) for each.

namespace detail {

// Appends, for each range, `head`, the range, then `tail`; a comma before
// each unless `first`, which is cleared once one is written.
template <class Ranges>
void append_ranges(std::string& out, const Ranges& ranges, std::string_view head, std::string_view tail,
                   bool& first) {
  const std::size_t old = out.size();
  out.resize_and_overwrite(old + ranges.size() * (1 + head.size() + max_range_size + tail.size()),
                           [&](char* data, std::size_t) {
    // Locals, not references: the bytes written could alias anything a
    // reference reaches, which would be read again after every byte.
    char* p = data + old;
    bool none_yet = first;
    const std::string_view h = head;
    const std::string_view t = tail;
    ranges.for_each([&](const Range& range) __attribute__((always_inline)) {
      if (!none_yet) *p++ = ',';
      none_yet = false;
      p = support::write_bytes(p, h);
      p = write_range(p, range);
      p = support::write_bytes(p, t);
    });
    first = none_yet;
    return static_cast<std::size_t>(p - data);
  });
}

// An upper bound of what the places take with `per_range` bytes around each
// range and `per_document` bytes around each document's ranges, so the
// answer is sized once.
template <class Places>
std::size_t places_size(const Places& places, std::size_t per_range, std::size_t per_document) {
  std::size_t size = 16;
  places.for_each_document([&](std::string_view uri, const auto& ranges) {
    const std::size_t uri_size = support::max_json_escaped_size(uri) + 2;
    size += per_document + uri_size + ranges.size() * (per_range + max_range_size + uri_size);
  });
  return size;
}

}  // namespace detail

// The references answer, [Location, ...]: the places of every document in
// the order given, then the `last` location when there is one.
template <class Places>
struct LocationList {
  Places places;
  std::optional<Location> last;
};

template <class Places>
void write_json(std::string& out, const LocationList<Places>& list) {
  const Places& places = list.places;
  const std::optional<Location>& last = list.last;
  out.reserve(out.size() + detail::places_size(places, 16, 0) + (last ? 256 + last->uri.size() * 6 : 0));
  out += '[';
  bool first = true;
  std::string tail;
  places.for_each_document([&](std::string_view uri, const auto& ranges) {
    tail = R"(,"uri":)";
    support::append_json_string(tail, uri);
    tail += '}';
    detail::append_ranges(out, ranges, R"({"range":)", tail, first);
  });
  if (last) {
    if (!first) out += ',';
    write_json(out, *last);
  }
  out += ']';
}

// The rename answer, {"changes":{uri:[TextEdit, ...], ...}}: every range of
// each document takes `new_text`. The documents must come in byte-wise order
// of their uris.
template <class Places>
struct WorkspaceEdit {
  std::string_view new_text;
  Places places;
};

template <class Places>
void write_json(std::string& out, const WorkspaceEdit<Places>& edit) {
  const Places& places = edit.places;
  std::string head;
  append_text_edit_head(head, edit.new_text);
  out.reserve(out.size() + detail::places_size(places, head.size() + 4, 8));
  out += R"({"changes":{)";
  bool first_document = true;
  places.for_each_document([&](std::string_view uri, const auto& ranges) {
    if (!first_document) out += ',';
    first_document = false;
    support::append_json_string(out, uri);
    out += ":[";
    bool first = true;
    detail::append_ranges(out, ranges, head, "}", first);
    out += ']';
  });
  out += "}}";
}

}  // namespace qosa::lsp
