/*
 * Writes LSP result records as compact JSON into a growing string, with members in fixed, mostly
 * alphabetical, order. Many records are written by reserving an upper bound once and storing raw
 * bytes through append_written, so each room formula must cover every byte its writer can emit.
 * The semantic token, document symbol and code lens writers open an array in their constructor,
 * take records encoded now or written earlier, and close it with finish, which must come last.
 * Records written earlier that are long enough can be borrowed: their position is recorded in
 * place of a copy, and the caller splices them in when sending.
 */
#include "lsp/writer.h"

#include <algorithm>
#include <cstring>

namespace qosa::lsp {

namespace {

using support::append_decimal;
using support::append_json_string;
using support::write_bytes;

// Appends what `write` puts into at most `room` bytes: room is checked once
// per record, and its pieces are written without a check each.
template <class Write>
void append_written(std::string& out, std::size_t room, Write&& write) {
  // Capacity at least doubles when it grows, so many small appends stay amortised.
  const std::size_t old = out.size();
  if (out.capacity() < old + room) out.reserve(std::max(2 * out.capacity(), old + room));
  // The string is sized to the full room first and trimmed to the length `write` actually reached.
  // Its unchecked pointer writes are in bounds only while `room` is an upper bound.
  out.resize_and_overwrite(old + room, [&](char* data, std::size_t) {
    return static_cast<std::size_t>(write(data + old) - data);
  });
}

// {"kind":"markdown","value":...}
void append_markdown(std::string& out, std::string_view markdown) {
  // Hover and completion documentation share this MarkupContent form.
  out += R"({"kind":"markdown","value":)";
  append_json_string(out, markdown);
  out += '}';
}

}  // namespace

void write_json(std::string& out, const Position& position) {
  // max_range_size bounds any position or range, so one bound serves both.
  append_written(out, max_range_size, [&](char* p) { return write_position(p, position); });
}

void write_json(std::string& out, const Range& range) {
  append_written(out, max_range_size, [&](char* p) { return write_range(p, range); });
}

void write_json(std::string& out, const Location& location) {
  out += R"({"range":)";
  write_json(out, location.range);
  out += R"(,"uri":)";
  append_json_string(out, location.uri);
  out += '}';
}

// Leaves the edit object open after its "range" key. The caller writes the range and the closing
// brace.
void append_text_edit_head(std::string& out, std::string_view new_text) {
  out += R"({"newText":)";
  append_json_string(out, new_text);
  out += R"(,"range":)";
}

namespace {

constexpr std::string_view line_member = R"("line":)";

}  // namespace

// Overwrites the digits after every "line": member with the new number. Only a number of the same
// width fits, so 12 to 47 rewrites in place, while 9 to 10 returns false and leaves `written`
// unchanged. The digits found are not compared with `written_line`.
bool renumber_line_in_place(std::span<char> written, std::uint32_t written_line, std::uint32_t line) {
  char old_digits[support::max_decimal_digits];
  char digits[support::max_decimal_digits];
  const auto old_size = static_cast<std::size_t>(support::write_small_decimal(old_digits, written_line) - old_digits);
  const auto size = static_cast<std::size_t>(support::write_small_decimal(digits, line) - digits);
  if (size != old_size) return false;
  const std::string_view text(written.data(), written.size());
  for (std::size_t at = text.find(line_member); at != std::string_view::npos;
       at = text.find(line_member, at + line_member.size())) {
    std::memcpy(written.data() + at + line_member.size(), digits, size);
  }
  return true;
}

// Copies `written` into `out` and replaces each run of digits after "line": with `line`, so the
// width may change: {"line":9,...} becomes {"line":10,...}.
void renumber_line(std::string& out, std::string_view written, std::uint32_t line) {
  constexpr std::string_view member = line_member;
  char digits[support::max_decimal_digits];
  const std::string_view number(digits, static_cast<std::size_t>(support::write_small_decimal(digits, line) - digits));
  for (std::size_t from = 0;;) {
    const std::size_t at = written.find(member, from);
    if (at == std::string_view::npos) {
      out += written.substr(from);
      return;
    }
    const std::size_t digits_at = at + member.size();
    out += written.substr(from, digits_at - from);
    out += number;
    from = written.find_first_not_of("0123456789", digits_at);
    // Digits reaching the end of `written` leave nothing more to copy.
    if (from == std::string_view::npos) from = written.size();
  }
}

void write_json(std::string& out, const Hover& hover) {
  out += R"({"contents":)";
  append_markdown(out, hover.markdown);
  out += '}';
}

void write_json(std::string& out, const PrepareRenameResult& result) {
  out += R"({"placeholder":)";
  append_json_string(out, result.placeholder);
  out += R"(,"range":)";
  write_json(out, result.range);
  out += '}';
}

void write_json(std::string& out, const CompletionItem& item) {
  out += R"({"detail":)";
  append_json_string(out, item.detail);
  // Optional members are left out entirely when absent rather than written as null.
  if (item.documentation) {
    out += R"(,"documentation":)";
    append_markdown(out, *item.documentation);
  }
  if (item.insert_text) {
    out += R"(,"insertText":)";
    append_json_string(out, *item.insert_text);
  }
  if (item.insert_text_format) {
    out += R"(,"insertTextFormat":)";
    append_decimal(out, static_cast<std::uint64_t>(*item.insert_text_format));
  }
  out += R"(,"kind":)";
  append_decimal(out, static_cast<std::uint64_t>(item.kind));
  out += R"(,"label":)";
  append_json_string(out, item.label);
  out += '}';
}

void write_json(std::string& out, const ParameterInformation& parameter) {
  out += R"({"label":)";
  append_json_string(out, parameter.label);
  out += '}';
}

void write_json(std::string& out, const SignatureInformation& signature) {
  out += R"({"documentation":)";
  append_json_string(out, signature.documentation);
  out += R"(,"label":)";
  append_json_string(out, signature.label);
  out += R"(,"parameters":)";
  write_json(out, signature.parameters);
  out += '}';
}

void write_json(std::string& out, const SignatureHelp& help) {
  out += R"({"activeParameter":)";
  append_decimal(out, help.active_parameter);
  out += R"(,"activeSignature":)";
  append_decimal(out, std::uint64_t{help.active_signature});
  out += R"(,"signatures":)";
  write_json(out, help.signatures);
  out += '}';
}

void write_json(std::string& out, const InlayHint& hint) {
  out += R"({"kind":)";
  append_decimal(out, static_cast<std::uint64_t>(hint.kind));
  out += R"(,"label":)";
  append_json_string(out, hint.label);
  // Padding flags appear only when set, as literal true or false.
  if (hint.padding_left) out += *hint.padding_left ? R"(,"paddingLeft":true)" : R"(,"paddingLeft":false)";
  if (hint.padding_right) out += *hint.padding_right ? R"(,"paddingRight":true)" : R"(,"paddingRight":false)";
  out += R"(,"position":)";
  write_json(out, hint.position);
  out += '}';
}

namespace {

// {"arguments":[..],"command":"..","title":".."}: `arguments` writes what
// stands between the brackets.
template <class Arguments>
char* write_command(char* p, std::string_view command, std::string_view title, Arguments&& arguments) {
  // Callers reserve command_room plus their argument bytes before calling, because the writes here
  // are unchecked.
  p = write_bytes(p, R"({"arguments":[)");
  p = arguments(p);
  p = write_bytes(p, R"(],"command":")");
  p = support::write_json_escaped(p, command);
  p = write_bytes(p, R"(","title":")");
  p = support::write_json_escaped(p, title);
  return write_bytes(p, R"("})");
}

// Room write_command takes besides its arguments.
std::size_t command_room(std::string_view command, std::string_view title) {
  // The fixed text of write_command is 40 bytes, so 48 leaves slack. Each text is counted at its
  // largest escaped size.
  return 48 + support::max_json_escaped_size(command) + support::max_json_escaped_size(title);
}

}  // namespace

void write_json(std::string& out, const CodeAction& action) {
  out += '{';
  if (action.command) {
    const CodeActionCommand& c = *action.command;
    // The arguments are the escaped uri and the range's received JSON, written as is.
    std::string arguments;
    append_json_string(arguments, c.uri);
    arguments += ',';
    support::append_json(arguments, c.range->value);
    out += R"("command":)";
    // The argument bytes are copied verbatim, so their exact size is added to the room.
    append_written(out, command_room(c.command, c.title) + arguments.size(), [&](char* p) {
      return write_command(p, c.command, c.title, [&](char* q) { return write_bytes(q, arguments); });
    });
    // The trailing comma is safe because "kind" always follows.
    out += ',';
  }
  if (action.edit) {
    const CodeActionEdit& e = *action.edit;
    out += R"("edit":{"changes":{)";
    append_json_string(out, e.uri);
    out += ":[";
    append_text_edit_head(out, e.new_text);
    // A range received from the client is echoed verbatim. A client point becomes an empty range
    // whose start and end are the same position.
    if (const auto* received = std::get_if<const RawJson*>(&e.range)) {
      support::append_json(out, (*received)->value);
    } else {
      const ClientPoint& point = std::get<ClientPoint>(e.range);
      append_written(out, max_range_size, [&](char* p) {
        return detail::write_range_members<std::uint64_t, detail::Decimal, detail::Decimal>(
            p, point.line, point.character, point.line, point.character);
      });
    }
    // Closes the edit object, the edit array, "changes" and "edit", then adds the comma before
    // "kind".
    out += "}]}},";
  }
  out += R"("kind":)";
  append_json_string(out, action.kind);
  out += R"(,"title":)";
  append_json_string(out, action.title);
  out += '}';
}

void write_json(std::string& out, const Diagnostic& diagnostic) {
  out += R"({"message":)";
  append_json_string(out, diagnostic.message);
  out += R"(,"range":)";
  write_json(out, diagnostic.range);
  out += R"(,"severity":)";
  append_decimal(out, static_cast<std::uint64_t>(diagnostic.severity));
  out += R"(,"source":)";
  append_json_string(out, diagnostic.source);
  out += '}';
}

void write_json(std::string& out, const PublishDiagnosticsParams& params) {
  out += R"({"diagnostics":)";
  write_json(out, params.diagnostics);
  out += R"(,"uri":)";
  append_json_string(out, params.uri);
  out += '}';
}

// ---------------------------------------------------------------------------

void take_written(std::string& out, std::vector<Borrowed>* borrowed, std::string_view written) {
  // A borrowed record is not copied: its text is stored with the offset in `out` where it belongs,
  // so the viewed memory must stay alive until the caller splices it in. Short records, or any
  // record when no vector is given, are copied.
  if (borrowed && written.size() >= borrowed_at_least) {
    borrowed->push_back({out.size(), written});
  } else {
    out += written;
  }
}

SemanticTokenEncoder::SemanticTokenEncoder(std::string& out, std::vector<Borrowed>* borrowed)
    : out_(out), borrowed_(borrowed) {
  // Opens the object and array that finish closes.
  out_ += R"({"data":[)";
}

namespace {

// A token writes at most five commas and five numbers of up to 10 digits each.
constexpr std::size_t most_per_token = 5 * 11;  // five numbers of up to 10 digits, with commas

// ",start,length,type,modifiers": a token's numbers after its deltaLine, its
// start relative to `prev_start` (0 for the first token of a line).
[[gnu::always_inline]] inline char* write_token_rest(char* p, const SemanticToken& t, std::uint32_t prev_start) {
  *p++ = ',';
  p = support::write_small_decimal(p, t.start - prev_start);
  *p++ = ',';
  p = support::write_small_decimal(p, t.length);
  *p++ = ',';
  p = support::write_small_decimal(p, t.token_type);
  *p++ = ',';
  return support::write_small_decimal(p, t.token_modifiers);
}

}  // namespace

void SemanticTokenEncoder::append(std::span<const SemanticToken> ordered) {
  append_written(out_, ordered.size() * most_per_token, [&](char* p) {
    for (const SemanticToken& t : ordered) {
      // The encoder's state is updated inside the write callback, so it carries across calls.
      if (!first_) *p++ = ',';
      first_ = false;
      const bool same_line = t.line == prev_line_;
      p = support::write_small_decimal(p, t.line - prev_line_);
      p = write_token_rest(p, t, same_line ? prev_start_ : 0);
      prev_line_ = t.line;
      prev_start_ = t.start;
    }
    return p;
  });
}

// Encodes one line's tokens on their own as ",delta,start,..." with start deltas from 0. Each
// later token on the line gets deltaLine 0. The text can be stored and later passed to
// append_encoded or encode_delta_line.
void SemanticTokenEncoder::encode_line(std::string& out, std::uint32_t delta_line,
                                       std::span<const SemanticToken> ordered) {
  append_written(out, 1 + support::max_decimal_digits + ordered.size() * most_per_token, [&](char* p) {
    *p++ = ',';
    p = support::write_small_decimal(p, delta_line);
    std::uint32_t prev_start = 0;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      if (i > 0) p = write_bytes(p, ",0");
      p = write_token_rest(p, ordered[i], prev_start);
      prev_start = ordered[i].start;
    }
    return p;
  });
}

void SemanticTokenEncoder::encode_delta_line(std::string& out, std::uint32_t delta_line, std::string_view encoded) {
  // `encoded` must start as encode_line writes it, with a comma and its delta. The second comma
  // ends that delta, so ",3,4,2,1,0" with delta 7 becomes ",7,4,2,1,0".
  const std::size_t rest = encoded.find(',', 1);
  append_written(out, 1 + support::max_decimal_digits + encoded.size(), [&](char* p) {
    *p++ = ',';
    p = support::write_small_decimal(p, delta_line);
    return write_bytes(p, encoded.substr(rest));
  });
}

// Takes lines from encode_line or encode_delta_line as they are. They do not update the encoder's
// previous line and start, so they are not meant to be mixed with append in one array.
void SemanticTokenEncoder::append_encoded(std::string_view lines) {
  if (lines.empty()) return;
  // Each line brings the comma before it; the array's first has none.
  if (first_) lines.remove_prefix(1);
  first_ = false;
  take_written(out_, borrowed_, lines);
}

void SemanticTokenEncoder::finish() { out_ += "]}"; }

std::string empty_semantic_tokens() { return R"({"data":[]})"; }

// No borrowed vector is given, so every byte is written into the returned string.
std::string encode_semantic_tokens(std::span<const SemanticToken> ordered) {
  std::string out;
  SemanticTokenEncoder encoder(out);
  encoder.append(ordered);
  encoder.finish();
  return out;
}

// ---------------------------------------------------------------------------

DocumentSymbolWriter::DocumentSymbolWriter(std::string& out, std::vector<Borrowed>* borrowed)
    : out_(out), borrowed_(borrowed) {
  // Opens the array that finish closes.
  out_ += '[';
}

namespace {

// Records written before, each after a comma; the array's first has none.
void append_written_records(std::string& out, std::vector<Borrowed>* borrowed, std::string_view records,
                            bool& first) {
  // Only the first non-empty batch loses its leading comma, matching the comma flag of the record
  // writers.
  if (records.empty()) return;
  if (first) records.remove_prefix(1);
  first = false;
  take_written(out, borrowed, records);
}

}  // namespace

// With `comma` set, a comma is written first, as append_written_records expects of records written
// earlier. An absent detail is written as null.
void document_symbol_json(std::string& out, const SymbolRecord& symbol, bool comma) {
  // Member names, the kind and eight numbers, besides the escaped texts.
  constexpr std::size_t most_fixed_bytes = 128 + 8 * support::max_decimal_digits;
  // The room covers the fixed text, the kind and four position numbers per range for both ranges,
  // plus each text at its largest escaped size.
  const std::size_t room = most_fixed_bytes + support::max_json_escaped_size(symbol.name) +
                           (symbol.detail ? support::max_json_escaped_size(*symbol.detail) : 0);
  append_written(out, room, [&](char* p) {
    if (comma) *p++ = ',';
    p = write_bytes(p, R"({"detail":)");
    if (symbol.detail) {
      *p++ = '"';
      p = support::write_json_escaped(p, *symbol.detail);
      *p++ = '"';
    } else {
      p = write_bytes(p, "null");
    }
    p = write_bytes(p, R"(,"kind":)");
    p = support::write_decimal(p, static_cast<std::uint64_t>(symbol.kind));
    p = write_bytes(p, R"(,"name":")");
    p = support::write_json_escaped(p, symbol.name);
    p = write_bytes(p, R"(","range":)");
    p = write_range(p, symbol.range);
    p = write_bytes(p, R"(,"selectionRange":)");
    p = write_range(p, symbol.selection_range);
    *p++ = '}';
    return p;
  });
}

void DocumentSymbolWriter::add_written(std::string_view symbols) {
  append_written_records(out_, borrowed_, symbols, first_);
}

void DocumentSymbolWriter::finish() { out_ += ']'; }

// ---------------------------------------------------------------------------

void CodeLensJson::write(std::string& out, const CodeLens& lens, bool comma) {
  const LensCommand& command = lens.command;
  // The escaped uri, with its trailing comma, is rebuilt whenever the argument's data pointer or
  // size differs from last_uri_. Equal text held elsewhere is escaped again.
  if (command.uri_argument && (command.uri_argument->data() != last_uri_.data() || command.uri_argument->size() != last_uri_.size())) {
    last_uri_ = *command.uri_argument;
    escaped_uri_.clear();
    append_json_string(escaped_uri_, last_uri_);
    escaped_uri_ += ',';
  }
  // Member names and four numbers, besides the texts.
  constexpr std::size_t most_fixed_bytes = 48 + 4 * support::max_decimal_digits;
  const std::size_t room = most_fixed_bytes + command_room(command.command, command.title) +
                           (command.uri_argument ? escaped_uri_.size() : 0) +
                           support::max_json_escaped_size(command.name_argument);
  // The room adds the cached uri at its exact escaped size and the name at its largest.
  append_written(out, room, [&](char* p) {
    if (comma) *p++ = ',';
    p = write_bytes(p, R"({"command":)");
    p = write_command(p, command.command, command.title, [&](char* q) {
      // The arguments are the optional escaped uri with its comma, then the quoted name.
      if (command.uri_argument) q = write_bytes(q, escaped_uri_);
      *q++ = '"';
      q = support::write_json_escaped(q, command.name_argument);
      *q++ = '"';
      return q;
    });
    p = write_bytes(p, R"(,"range":)");
    p = write_range(p, lens.range);
    *p++ = '}';
    return p;
  });
}

CodeLensWriter::CodeLensWriter(std::string& out, std::vector<Borrowed>* borrowed) : out_(out), borrowed_(borrowed) {
  // Opens the array that finish closes.
  out_ += '[';
}

// Takes lens records written earlier with a leading comma, as CodeLensJson::write writes them when
// `comma` is set.
void CodeLensWriter::add_written(std::string_view lenses) { append_written_records(out_, borrowed_, lenses, first_); }

void CodeLensWriter::finish() { out_ += ']'; }

}  // namespace qosa::lsp
