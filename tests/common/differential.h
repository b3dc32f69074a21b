// Edit sessions through the run loop in which every answer the server may
// keep per line between changes (semantic tokens, document symbols, code
// lenses), and every diagnostics publication, is compared byte for byte with
// what a fresh server gives for the same text. The differential test builds
// sessions from tables and seeds, its fuzz target from the fuzzer's bytes.
//
// The session keeps each open text itself, by its own reading of the store's
// position rule, so a store that splices wrongly is caught too rather than
// trusted by both sides.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/serialize.hpp>

#include "common/test_streams.h"
#include "lsp/protocol.h"
#include "server/server.h"
#include "support/utf8.h"

namespace qosa::lsp::testing::differential {

// ---------------------------------------------------------------------------
// The requests compared, as bits, so that a step can ask any few of them.

enum Ask : unsigned { semantic_tokens = 1, document_symbols = 2, code_lens = 4, every_answer = 7 };

inline std::string_view method_of(Ask ask) {
  switch (ask) {
    case semantic_tokens: return "textDocument/semanticTokens/full";
    case document_symbols: return "textDocument/documentSymbol";
    case code_lens: return "textDocument/codeLens";
    default: return "";
  }
}

constexpr Ask asks_in_order[] = {semantic_tokens, document_symbols, code_lens};

// ---------------------------------------------------------------------------
// The texts as the session knows them.

struct OpenText {
  std::string text;
  std::int32_t version = 0;
};
using Texts = std::map<std::string, OpenText, std::less<>>;

inline bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }
inline std::size_t char_length(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Byte offset of (line, UTF-16 column), as the store finds it: lines split
// at "\n", a "\r" before it belongs to the break; a column past the line's
// end is its end; a line past the last gives the text's length, plus one
// when the text does not end in "\n"; none inside a surrogate pair.
inline std::optional<std::size_t> offset_of(std::string_view text, Position p) {
  std::size_t start = 0;
  for (std::uint32_t line = 0; line < p.line && start <= text.size(); ++line) {
    const std::size_t nl = text.find('\n', start);
    start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
  }
  if (start >= text.size()) return text.size() + (text.empty() || text.back() == '\n' ? 0 : 1);
  std::size_t end = std::min(text.find('\n', start), text.size());
  if (end < text.size() && end > start && text[end - 1] == '\r') --end;
  std::uint64_t units = 0;
  for (std::size_t i = start; i < end; i += char_length(text[i])) {
    if (units == p.character) return i;
    const unsigned width = char_length(text[i]) == 4 ? 2 : 1;
    if (p.character < units + width) return std::nullopt;
    units += width;
  }
  return end;
}

// The position of a byte offset that starts a character (or ends the text).
inline Position position_of(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t nl = before.rfind('\n');
  const std::size_t start = nl == std::string_view::npos ? 0 : nl + 1;
  std::uint32_t units = 0;
  for (std::size_t i = start; i < offset; i += char_length(text[i])) units += char_length(text[i]) == 4 ? 2 : 1;
  return {static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n')), units};
}

// A change applied as the store applies it: a range that is reversed, past
// the end or inside a surrogate pair changes nothing.
inline void apply_change(std::string& text, const TextDocumentContentChangeEvent& change) {
  if (!change.range) {
    text = change.text;
    return;
  }
  const auto start = offset_of(text, change.range->start);
  const auto end = offset_of(text, change.range->end);
  if (!start || !end || *start > *end || *end > text.size()) return;
  text.replace(*start, *end - *start, change.text);
}

// ---------------------------------------------------------------------------
// Messages as an editor sends them.

inline std::string json_string(std::string_view s) { return boost::json::serialize(boost::json::string_view(s)); }

inline std::string json_position(Position p) {
  return R"({"line":)" + std::to_string(p.line) + R"(,"character":)" + std::to_string(p.character) + "}";
}

inline std::string did_open_body(std::string_view uri, std::string_view text, std::int32_t version) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)" +
         json_string(uri) + R"(,"languageId":"qosa","version":)" + std::to_string(version) +
         R"(,"text":)" + json_string(text) + "}}}";
}

inline std::string did_change_body(std::string_view uri, const std::vector<TextDocumentContentChangeEvent>& changes,
                                   std::int32_t version) {
  std::string out = R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":)" +
                    json_string(uri) + R"(,"version":)" + std::to_string(version) + R"(},"contentChanges":[)";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const auto& c = changes[i];
    if (i > 0) out += ',';
    out += '{';
    if (c.range) {
      out += R"("range":{"start":)" + json_position(c.range->start) + R"(,"end":)" + json_position(c.range->end) + "},";
    }
    if (c.range_length) out += R"("rangeLength":)" + std::to_string(*c.range_length) + ",";
    out += R"("text":)" + json_string(c.text) + "}";
  }
  return out + "]}}";
}

inline std::string did_close_body(std::string_view uri) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":)" + json_string(uri) +
         "}}}";
}

inline std::string request_body(std::int64_t id, Ask ask, std::string_view uri) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + std::string(method_of(ask)) +
         R"(","params":{"textDocument":{"uri":)" + json_string(uri) + "}}}";
}

// A change of the bytes [from, to) of `text`, by positions.
inline TextDocumentContentChangeEvent ranged(std::string_view text, std::size_t from, std::size_t to,
                                             std::string inserted) {
  return {Range{position_of(text, from), position_of(text, to)}, std::nullopt, std::move(inserted)};
}
inline TextDocumentContentChangeEvent ranged(Position start, Position end, std::string inserted) {
  return {Range{start, end}, std::nullopt, std::move(inserted)};
}
inline TextDocumentContentChangeEvent whole(std::string text) { return {std::nullopt, std::nullopt, std::move(text)}; }

// ---------------------------------------------------------------------------
// Driving the loop.

// Serves the frames one at a time, never a byte of the next in the same
// read, and calls handled(i) before it serves past frame i. The loop reads
// a message only after it has handled the one before, so handled(i) sees
// the server just after message i.
class MessageReader final : public ByteReader {
 public:
  MessageReader(const std::vector<std::string>& frames, std::function<void(std::size_t)> handled)
      : frames_(frames), handled_(std::move(handled)) {}

  std::expected<std::size_t, IoError> read(char* buffer, std::size_t size) override {
    if (current_ < frames_.size() && served_ == frames_[current_].size()) {
      handled_(current_);
      ++current_;
      served_ = 0;
    }
    if (current_ == frames_.size()) return 0;
    const std::size_t n = std::min(size, frames_[current_].size() - served_);
    std::memcpy(buffer, frames_[current_].data() + served_, n);
    served_ += n;
    return n;
  }

 private:
  const std::vector<std::string>& frames_;
  std::function<void(std::size_t)> handled_;
  std::size_t current_ = 0;
  std::size_t served_ = 0;
};

class AppendingWriter final : public ByteWriter {
 public:
  std::string bytes;
  std::expected<void, IoError> write(std::string_view b) override {
    bytes += b;
    return {};
  }
};

// What the server writes for `bodies` on its own loop.
inline std::string run_bodies(Server& server, std::initializer_list<std::string_view> bodies) {
  std::string input;
  for (std::string_view b : bodies) input += frame(b);
  StringReader reader(std::move(input));
  AppendingWriter out;
  StringWriter log;
  (void)run(server, reader, out, log);
  return std::move(out.bytes);
}

// What a fresh server writes for `request` (or for the didOpen alone, its
// diagnostics, when there is none) once `open` is opened under `uri`.
inline std::string fresh_answer(std::string_view uri, const OpenText* open, std::optional<std::string_view> request) {
  Server fresh;
  std::string opened;
  if (open) opened = run_bodies(fresh, {did_open_body(uri, open->text, open->version)});
  if (!request) return opened;
  return run_bodies(fresh, {*request});
}

// A text as a C string literal, every line break and control byte visible.
inline std::string escaped(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    switch (ch) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          constexpr char hex[] = "0123456789abcdef";
          out += "\\x";
          out += hex[static_cast<unsigned char>(ch) >> 4];
          out += hex[ch & 15];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Two byte strings that should be equal, shown around their first difference.
inline std::string show_difference(std::string_view got, std::string_view want) {
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
  constexpr std::size_t shown = 600, context = 160;
  const auto part = [&](std::string_view s) {
    if (s.size() <= shown) return escaped(s);
    const std::size_t from = at > context ? at - context : 0;
    return std::string(from > 0 ? "..." : "") + escaped(s.substr(from, 2 * context)) +
           (from + 2 * context < s.size() ? "..." : "");
  };
  return "  server: " + part(got) + "\n  fresh:  " + part(want) + "\n  first difference at byte " + std::to_string(at) +
         "\n";
}

struct Message {
  enum class Kind { open, change, close, request };
  Kind kind;
  std::string uri;
  Ask ask{};          // a request's
  std::string body;   // as sent
  std::string text;   // an open's
  std::vector<TextDocumentContentChangeEvent> changes;  // a change's
  std::int32_t version = 0;
};

// Its effect on the open texts.
inline void apply_message(Texts& texts, const Message& m) {
  switch (m.kind) {
    case Message::Kind::open: texts[m.uri] = OpenText{m.text, m.version}; break;
    case Message::Kind::change:
      if (auto it = texts.find(m.uri); it != texts.end()) {
        for (const auto& c : m.changes) apply_change(it->second.text, c);
        it->second.version = m.version;
      }
      break;
    case Message::Kind::close: texts.erase(m.uri); break;
    case Message::Kind::request: break;
  }
}

struct Reply {
  Ask ask;
  std::string uri;
  std::string written;  // the response's frame
};

struct Outcome {
  // The first difference from a fresh server (or from the session's own
  // texts), described with the step, the text and both sides.
  std::optional<std::string> mismatch;
  std::vector<Reply> replies;  // every request's, in order
};

// A session of messages, built step by step, then run.
class Session {
 public:
  void open(std::string_view uri, std::string text, std::int32_t version = 1) {
    Message m{Message::Kind::open, std::string(uri)};
    m.body = did_open_body(uri, text, version);
    m.text = std::move(text);
    m.version = version;
    add(std::move(m));
  }

  // With the next version of the document (any, when it is not open).
  void change(std::string_view uri, std::vector<TextDocumentContentChangeEvent> changes) {
    const OpenText* open = text(uri);
    Message m{Message::Kind::change, std::string(uri)};
    m.version = open ? open->version + 1 : 1;
    m.body = did_change_body(uri, changes, m.version);
    m.changes = std::move(changes);
    add(std::move(m));
  }

  void close(std::string_view uri) {
    Message m{Message::Kind::close, std::string(uri)};
    m.body = did_close_body(uri);
    add(std::move(m));
  }

  // One request per bit of `asks`, in the order of asks_in_order.
  void ask(std::string_view uri, unsigned asks = every_answer) {
    for (Ask a : asks_in_order) {
      if (!(asks & a)) continue;
      Message m{Message::Kind::request, std::string(uri), a};
      m.body = request_body(next_id_++, a, uri);
      add(std::move(m));
    }
  }

  // The document as the session has it after the messages so far; none when
  // it is not open.
  const OpenText* text(std::string_view uri) const {
    auto it = texts_.find(uri);
    return it == texts_.end() ? nullptr : &it->second;
  }
  std::size_t size() const { return messages_.size(); }

  // One run of the loop over every message, each checked as it is handled.
  Outcome run() const {
    std::vector<std::string> frames;
    frames.reserve(messages_.size());
    for (const Message& m : messages_) frames.push_back(frame(m.body));
    Outcome outcome;
    Server server;
    AppendingWriter out;
    StringWriter log;
    Texts texts;
    std::size_t seen = 0;
    MessageReader reader(frames, [&](std::size_t i) {
      const Message& m = messages_[i];
      apply_message(texts, m);
      const std::string written = out.bytes.substr(seen);
      seen = out.bytes.size();
      if (m.kind == Message::Kind::request) outcome.replies.push_back({m.ask, m.uri, written});
      if (outcome.mismatch) return;
      if (auto problem = check(server, texts, m, written)) outcome.mismatch = describe(i, texts, *problem);
    });
    const auto end = lsp::run(server, reader, out, log);
    if (!outcome.mismatch && (!end || *end != RunEnd::end_of_input)) {
      outcome.mismatch = "the run ended early: " + (end ? std::string("exit") : end.error().message);
    }
    return outcome;
  }

  // Messages [from, to) as sent, one a line.
  std::string bodies(std::size_t from, std::size_t to) const {
    std::string out;
    for (std::size_t i = from; i < std::min(to, messages_.size()); ++i) {
      out += "  #" + std::to_string(i) + " " + messages_[i].body + "\n";
    }
    return out;
  }

 private:
  void add(Message m) {
    apply_message(texts_, m);
    messages_.push_back(std::move(m));
  }

  // What is wrong after message `m`, if anything: the store against the
  // session's texts, then what the server wrote against a fresh server.
  static std::optional<std::string> check(const Server& server, const Texts& texts, const Message& m,
                                          std::string_view written) {
    for (const auto& [uri, open] : texts) {
      const Document* d = get_document(server.documents, uri);
      if (!d) return "the store lost " + uri + "\n";
      if (d->text != open.text) {
        return "the store's text of " + uri + " is not the session's\n  store:   " + escaped(d->text) +
               "\n  session: " + escaped(open.text) + "\n";
      }
      if (d->version != open.version) return "the store's version of " + uri + " is not the session's\n";
    }
    if (snapshot_documents(server.documents).size() != texts.size()) {
      return std::string("the store holds a document the session closed\n");
    }

    const auto it = texts.find(m.uri);
    const OpenText* open = it == texts.end() ? nullptr : &it->second;
    std::string expected;
    switch (m.kind) {
      case Message::Kind::open:
      case Message::Kind::change:
        if (open) expected = fresh_answer(m.uri, open, std::nullopt);
        break;
      case Message::Kind::close: break;
      case Message::Kind::request: expected = fresh_answer(m.uri, open, m.body); break;
    }
    if (written == expected) return std::nullopt;
    return std::string(m.kind == Message::Kind::request ? "the answer" : "what the server wrote") +
           " is not a fresh server's\n" + show_difference(written, expected);
  }

  std::string describe(std::size_t i, const Texts& texts, const std::string& problem) const {
    const Message& m = messages_[i];
    std::string out = "after message #" + std::to_string(i) + " of " + std::to_string(messages_.size()) + " (";
    switch (m.kind) {
      case Message::Kind::open: out += "didOpen"; break;
      case Message::Kind::change: out += "didChange"; break;
      case Message::Kind::close: out += "didClose"; break;
      case Message::Kind::request: out += method_of(m.ask); break;
    }
    out += " " + m.uri + "): " + problem;
    for (const auto& [uri, open] : texts) {
      out += "  text of " + uri + " (v" + std::to_string(open.version) + "): " + escaped(open.text) + "\n";
    }
    return out + "  the messages up to it:\n" + bodies(i >= 6 ? i - 6 : 0, i + 1);
  }

  std::vector<Message> messages_;
  Texts texts_;
  std::int64_t next_id_ = 1;
};

// ---------------------------------------------------------------------------
// Random sessions.

// Where a random session takes its choices: a seeded generator in the test,
// the fuzzer's bytes in the fuzz target.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number below n (n > 0).
  virtual std::uint32_t below(std::uint32_t n) = 0;
  // Whether the choices have run out (a seeded source never does).
  virtual bool exhausted() const { return false; }
  // Text to type that the vocabulary below may lack; none leaves it to the
  // vocabulary.
  virtual std::optional<std::string> raw_text() { return std::nullopt; }

  bool percent(std::uint32_t p) { return below(100) < p; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }
  std::string_view one_of(std::initializer_list<std::string_view> items) {
    return items.begin()[below(static_cast<std::uint32_t>(items.size()))];
  }
};

// SplitMix64: the same numbers on every platform, unlike the standard
// library's distributions.
class SeededChoices final : public Choices {
 public:
  explicit SeededChoices(std::uint64_t seed) : state_(seed) {}
  std::uint32_t below(std::uint32_t n) override {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) % n);
  }

 private:
  std::uint64_t state_;
};

inline constexpr std::string_view session_uris[] = {"file:///a.qosa", "file:///b.qosa"};

// The vocabulary: few names, so that they meet on many lines; every word
// the lens, symbol and token rules look for, in both keyword languages and
// in capitals now and then (the outline folds case); signs, markers, Turkish
// letters, the Kelvin sign, astral characters and line breaks.
namespace vocabulary {
inline constexpr std::string_view names[] = {"x",     "y",    "xx",    "max",    "a",      "ab",   "b",
                                             "sayaç", "ağaç", "İç",    "ışık",   "öğe_1",  "topla", "main",
                                             "ana",   "f",    "test_x", "bench_y", "𝔸",    "x😀",  "şş",
                                             "Nokta", "X"};
inline constexpr std::string_view value_words[] = {"değişken", "let",      "sabit", "const",
                                                   "variable", "izin",     "LET",   "Sabit"};
inline constexpr std::string_view function_words[] = {"fonksiyon", "function", "fn", "işlev", "Fonksiyon", "FUNCTION"};
inline constexpr std::string_view type_words[] = {"yapı", "struct", "tip", "type", "Yapı", "STRUCT"};
inline constexpr std::string_view markers[] = {"#[test]",  "@test", "#[bench]", "@bench",     "test",
                                               "deneme",   "bench", "benchmark", "karşılaştırma", "@public",
                                               "@halka_açık", "@critical", "@wcet"};
inline constexpr std::string_view other_words[] = {"eğer", "if",    "dön",  "return", "iken",  "while",  "doğru",
                                                   "false", "null", "ve",   "or",     "modül", "import", "tamsayı"};
inline constexpr std::string_view signs[] = {"(", ")", "{", "}", ":", "=", "==", ",", ";", ".", "->",
                                             "+", "//", "\"", "'", "0", "42", "3.14", "٣", " ", "  ", "\t"};
inline constexpr std::string_view characters[] = {"ç", "ğ", "ı", "İ", "ş", "ö", "ü", "Ş", "😀", "𝔸", "a", "x",
                                                  "_", "1", " ", " ", "(", ")", "=", ":", "\"", "/", "@", "\t",
                                                  "\u212A", "K", "F"};  // U+212A is the Kelvin sign
inline constexpr std::string_view breaks[] = {"\n", "\n", "\n", "\n", "\r\n", "\r"};
}  // namespace vocabulary

inline std::string_view random_word(Choices& c) {
  using namespace vocabulary;
  switch (c.below(7)) {
    case 0: return c.pick(value_words);
    case 1: return c.pick(function_words);
    case 2: return c.pick(type_words);
    case 3: return c.pick(markers);
    case 4: return c.pick(other_words);
    case 5: return c.pick(signs);
    default: return c.pick(names);
  }
}

// Words run together or apart.
inline std::string random_soup(Choices& c, std::uint32_t most) {
  std::string out;
  for (std::uint32_t n = 1 + c.below(most); n > 0; --n) {
    out += random_word(c);
    if (c.percent(60)) out += ' ';
  }
  return out;
}

// One line without its break: mostly the shapes the rules look for, with
// names taken from a small pool, and some soup.
inline std::string random_line(Choices& c) {
  using namespace vocabulary;
  std::string line = c.percent(30) ? std::string(c.one_of({"", "  ", "    ", "\t"})) : std::string();
  const auto name = [&] { return std::string(c.pick(names)); };
  switch (c.below(9)) {
    case 0:
    case 1:
      line += std::string(c.pick(value_words)) + " " + name() + (c.percent(30) ? ": tamsayı" : "") + " = " +
              (c.percent(50) ? name() + " + " + name() : std::string(c.one_of({"0", "1", "\"metin\"", "doğru"})));
      break;
    case 2:
      line += std::string(c.pick(function_words)) + " " + name() + "(" + (c.percent(60) ? name() : "") +
              (c.percent(30) ? ", " + name() : "") + ")" + (c.percent(30) ? " -> tamsayı" : "") +
              (c.percent(60) ? " {" : "");
      break;
    case 3: line += std::string(c.pick(type_words)) + " " + name() + (c.percent(50) ? " {" : " = " + name()); break;
    case 4: line += std::string(c.pick(markers)) + (c.percent(50) ? " fn " + name() + "()" : ""); break;
    case 5: line += name() + "(" + name() + ")" + (c.percent(40) ? " // " + name() : ""); break;
    case 6: line += c.percent(50) ? "}" : "dön " + name(); break;
    default: line += random_soup(c, 8);
  }
  return line;
}

inline std::string random_lines(Choices& c, std::uint32_t count, bool final_break) {
  std::string out;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i > 0) out += c.pick(vocabulary::breaks);
    out += random_line(c);
  }
  if (final_break && count > 0) out += c.pick(vocabulary::breaks);
  return out;
}

inline std::string random_text(Choices& c) {
  if (c.percent(5)) return "";
  return random_lines(c, 1 + c.below(14), c.percent(50));
}

// Typed text: mostly a character of the vocabulary; the fuzzer's own now
// and then.
inline std::string random_typing(Choices& c) {
  if (c.percent(10)) {
    if (auto raw = c.raw_text()) return *raw;
  }
  return std::string(c.percent(80) ? c.pick(vocabulary::characters) : random_word(c));
}

// A byte offset where a character starts (or the text's end): often the
// first or the last line, or a line's end.
inline std::size_t random_boundary(Choices& c, std::string_view text) {
  switch (c.below(10)) {
    case 0: return 0;
    case 1: return text.size();
    case 2: {  // the start of the last line
      const std::size_t nl = text.empty() ? std::string_view::npos : text.rfind('\n', text.size() - 1);
      return nl == std::string_view::npos ? 0 : nl + 1;
    }
    case 3: {  // a line's end, before its break
      const std::size_t nl = text.find('\n', c.below(static_cast<std::uint32_t>(text.size()) + 1));
      if (nl == std::string_view::npos) return text.size();
      return nl > 0 && text[nl - 1] == '\r' ? nl - 1 : nl;
    }
    default: {
      std::size_t at = c.below(static_cast<std::uint32_t>(text.size()) + 1);
      while (at > 0 && at < text.size() && is_continuation(text[at])) --at;
      return at;
    }
  }
}

// The offset of one occurrence of a vocabulary word in the text, and the
// word; none when the words tried are absent.
inline std::optional<std::pair<std::size_t, std::string_view>> random_occurrence(Choices& c, std::string_view text) {
  for (int tries = 0; tries < 4; ++tries) {
    const std::string_view word = c.percent(50) ? c.pick(vocabulary::names) : random_word(c);
    if (word.empty() || word == " " || word == "  ") continue;
    const std::size_t from = c.below(static_cast<std::uint32_t>(text.size()) + 1);
    std::size_t at = text.find(word, from);
    if (at == std::string_view::npos) at = text.find(word);
    if (at != std::string_view::npos) return std::pair{at, word};
  }
  return std::nullopt;
}

// A range the store skips or clamps: reversed, past the end, inside a
// surrogate pair, or with a column past its line's end.
inline TextDocumentContentChangeEvent odd_change(Choices& c, std::string_view text) {
  const auto lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
  // Lines too: a cache that moves lines for a change the store skipped
  // shows then.
  std::string typed = c.percent(30) ? random_lines(c, 1 + c.below(3), c.percent(50)) : random_typing(c);
  switch (c.below(6)) {
    case 0: {  // reversed
      const std::size_t a = random_boundary(c, text), b = random_boundary(c, text);
      return ranged(position_of(text, std::max(a, b)), position_of(text, std::min(a, b)), std::move(typed));
    }
    case 1:  // both past the last line: the end of a text that ends in "\n", else skipped
      return ranged(Position{lines + 1 + c.below(3), c.below(4)}, Position{lines + 1 + c.below(3), c.below(4)},
                    std::move(typed));
    case 2:  // from inside the text to past its last line
      return ranged(position_of(text, random_boundary(c, text)), Position{lines + 1 + c.below(2), 0}, std::move(typed));
    case 3: {  // inside a surrogate pair, at either end
      const std::size_t astral = text.find("\xF0");
      if (astral == std::string_view::npos) break;
      Position inside = position_of(text, astral);
      ++inside.character;
      const Position other = position_of(text, random_boundary(c, text));
      return c.percent(50) ? ranged(inside, other, std::move(typed)) : ranged(other, inside, std::move(typed));
    }
    case 4: {  // a column past the line's end, up to the largest
      const Position p = position_of(text, random_boundary(c, text));
      const std::uint32_t column = c.percent(20) ? 0xFFFFFFFFu : p.character + 1 + c.below(40);
      return ranged(p, Position{p.line, column}, std::move(typed));
    }
    default: break;
  }
  // A line far past the last.
  return ranged(Position{c.percent(50) ? 0xFFFFFFFFu : lines + 100, 0}, Position{0xFFFFFFFFu, 0xFFFFFFFFu},
                std::move(typed));
}

// One change of `text`, as an editor makes it.
inline TextDocumentContentChangeEvent random_change(Choices& c, std::string_view text) {
  const std::uint32_t roll = c.below(100);
  if (roll < 18) {  // a character typed
    const std::size_t at = random_boundary(c, text);
    return ranged(text, at, at, c.percent(85) ? random_typing(c) : std::string(c.pick(vocabulary::breaks)));
  }
  if (roll < 32) {  // a character deleted: a line break too, which joins two lines
    std::size_t at = random_boundary(c, text);
    if (at == text.size() && at > 0) {
      do --at;
      while (at > 0 && is_continuation(text[at]));
    }
    std::size_t end = std::min(text.size(), at + (at < text.size() ? char_length(text[at]) : 0));
    if (end < text.size() && text[at] == '\r' && text[end] == '\n') ++end;
    return ranged(text, at, end, "");
  }
  if (roll < 44) {  // a word typed, with or without spaces around it
    const std::size_t at = random_boundary(c, text);
    std::string word(random_word(c));
    if (c.percent(50)) word += ' ';
    if (c.percent(30)) word.insert(0, " ");
    return ranged(text, at, at, std::move(word));
  }
  if (roll < 56) {  // a word deleted or replaced: declaration words and names come and go
    if (auto found = random_occurrence(c, text)) {
      const auto [at, word] = *found;
      return ranged(text, at, at + word.size(),
                    c.percent(50) ? std::string() : std::string(c.percent(60) ? c.pick(vocabulary::names) : random_word(c)));
    }
    const std::size_t at = random_boundary(c, text);
    return ranged(text, at, at, std::string(c.pick(vocabulary::value_words)) + " ");
  }
  if (roll < 62) {  // a line split
    const std::size_t at = random_boundary(c, text);
    return ranged(text, at, at, std::string(c.pick(vocabulary::breaks)) + (c.percent(30) ? "  " : ""));
  }
  if (roll < 68) {  // two lines joined
    std::size_t nl = text.find('\n', c.below(static_cast<std::uint32_t>(text.size()) + 1));
    if (nl == std::string_view::npos) nl = text.find('\n');
    if (nl == std::string_view::npos) return ranged(text, text.size(), text.size(), "\n");
    const std::size_t from = nl > 0 && text[nl - 1] == '\r' ? nl - 1 : nl;
    return ranged(text, from, nl + 1, c.percent(30) ? " " : "");
  }
  if (roll < 74) {  // a block of lines pasted
    const std::size_t at = random_boundary(c, text);
    return ranged(text, at, at, random_lines(c, 2 + c.below(10), c.percent(70)));
  }
  if (roll < 80) {  // a block of lines deleted, from anywhere to a few lines on
    const std::size_t from = random_boundary(c, text);
    std::size_t to = from;
    for (std::uint32_t n = 1 + c.below(8); n > 0 && to < text.size(); --n) to = std::min(text.find('\n', to), text.size()) + 1;
    to = std::min(to, text.size());
    if (c.percent(50)) to = std::min(text.size(), to + c.below(6));
    while (to < text.size() && is_continuation(text[to])) ++to;
    return ranged(text, from, to, c.percent(20) ? random_line(c) : "");
  }
  if (roll < 84) {  // a line replaced
    std::size_t from = random_boundary(c, text);
    const std::size_t nl = text.rfind('\n', from == 0 ? 0 : from - 1);
    from = from == 0 || nl == std::string_view::npos ? 0 : nl + 1;
    std::size_t to = std::min(text.find('\n', from), text.size());
    if (to > from && to < text.size() && text[to - 1] == '\r') --to;
    return ranged(text, from, to, random_line(c));
  }
  if (roll < 90) return odd_change(c, text);
  if (roll < 92) return ranged(text, 0, text.size(), c.percent(50) ? "" : random_text(c));  // everything
  // The whole text, as editors with full sync send it: mostly the text with
  // one change made, sometimes another text.
  if (c.percent(25)) return whole(random_text(c));
  std::string next(text);
  if (c.percent(50)) {
    // By bytes, so also between the "\r" and "\n" of a break, where no
    // position reaches.
    const std::size_t at = random_boundary(c, text);
    if (at < next.size() && c.percent(50)) {
      next.erase(at, char_length(next[at]));
    } else {
      next.insert(at, c.percent(70) ? random_typing(c) : std::string(c.pick(vocabulary::breaks)));
    }
  } else {
    apply_change(next, random_change(c, text));
  }
  return whole(std::move(next));
}

// The UTF-16 length of a change's range, as some editors send beside it;
// the store ignores it.
inline void add_range_length(TextDocumentContentChangeEvent& change, std::string_view text) {
  if (!change.range) return;
  const auto start = offset_of(text, change.range->start);
  const auto end = offset_of(text, change.range->end);
  if (!start || !end || *start > *end || *end > text.size()) return;
  std::uint32_t units = 0;
  for (std::size_t i = *start; i < *end; i += char_length(text[i])) units += char_length(text[i]) == 4 ? 2 : 1;
  change.range_length = units;
}

// A session of about `length` messages (fewer when the choices run out):
// changes of one, several or no edits to either of two documents, some
// requests after them (a few, all, or none until later changes), documents
// opened again with the same version, closed, and opened again; then every
// answer of both documents asked once more.
inline Session random_session(Choices& c, std::size_t length) {
  Session s;
  std::string_view uri = session_uris[0];
  s.open(uri, random_text(c), static_cast<std::int32_t>(c.below(3)));
  while (s.size() < length && !c.exhausted()) {
    const std::uint32_t roll = c.below(100);
    if (roll < 5) {  // to the other document
      uri = session_uris[uri == session_uris[0] ? 1 : 0];
      if (!s.text(uri) && c.percent(80)) s.open(uri, random_text(c));
    } else if (roll < 8) {  // opened again without a close, with the same version
      const OpenText* open = s.text(uri);
      const std::int32_t version = open ? open->version : 1;
      s.open(uri, open && c.percent(50) ? open->text : random_text(c), version);
    } else if (roll < 10) {
      s.close(uri);
    } else if (roll < 12 && !s.text(uri)) {
      s.open(uri, random_text(c), 1 + c.below(5));
    } else {
      const OpenText* open = s.text(uri);
      std::string working = open ? open->text : std::string();
      const std::uint32_t size_roll = c.below(100);
      const std::uint32_t count = size_roll < 4 ? 0 : size_roll < 84 ? 1 : 2 + c.below(3);
      std::vector<TextDocumentContentChangeEvent> changes;
      for (std::uint32_t i = 0; i < count; ++i) {
        // Long texts shrink: a block deleted, or all of it.
        auto change = working.size() > 4000 ? ranged(working, random_boundary(c, working), working.size(), "")
                                            : random_change(c, working);
        if (c.percent(30)) add_range_length(change, working);
        apply_change(working, change);
        changes.push_back(std::move(change));
      }
      s.change(uri, std::move(changes));
    }
    if (c.percent(55)) {
      // A few of the requests, in any order; now and then the other document's.
      const std::string_view asked = c.percent(10) ? session_uris[uri == session_uris[0] ? 1 : 0] : uri;
      const unsigned asks = 1 + c.below(7);
      const std::uint32_t first = c.below(3);
      for (std::uint32_t k = 0; k < 3; ++k) {
        const Ask a = asks_in_order[(first + k) % 3];
        if (asks & a) s.ask(asked, a);
      }
    }
  }
  for (std::string_view u : session_uris) s.ask(u);
  return s;
}

}  // namespace qosa::lsp::testing::differential
