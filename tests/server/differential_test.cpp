// Semantic tokens, document symbols and code lenses after each change of a
// session equal, byte for byte, a fresh server's answers for the same text,
// whatever the server keeps from one change to the next.
#include "common/differential.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qosa::lsp::testing::differential {
namespace {

using Changes = std::vector<TextDocumentContentChangeEvent>;

TextDocumentContentChangeEvent at(std::uint32_t line, std::uint32_t character, std::uint32_t end_line,
                                  std::uint32_t end_character, std::string text) {
  return ranged(Position{line, character}, Position{end_line, end_character}, std::move(text));
}
TextDocumentContentChangeEvent insert(std::uint32_t line, std::uint32_t character, std::string text) {
  return at(line, character, line, character, std::move(text));
}

constexpr std::string_view uri = session_uris[0];
constexpr std::string_view other_uri = session_uris[1];

// The answers of one kind that a session gave, told apart.
std::set<std::string> distinct(const Outcome& outcome, Ask ask) {
  std::set<std::string> out;
  for (const Reply& r : outcome.replies) {
    if (r.ask == ask) out.insert(r.written.substr(r.written.find("\"result\"")));
  }
  return out;
}

// One document opened, then each didChange followed by all three requests.
// `moves` names the answers that must change along the way, so that the case
// keeps doing what its name says.
struct EditCase {
  std::string_view name;
  std::string text;
  std::vector<Changes> changes;
  unsigned moves = every_answer;
};

TEST(Differential, EditsOfOneDocument) {
  const std::string program =
      "değişken toplam = 0\n"
      "fonksiyon topla(a, b) {\n"
      "  dön a + b\n"
      "}\n"
      "#[test] fn test_topla()\n"
      "sabit max = topla(1, 2)\n"
      "toplam = toplam + max\n"
      "let x = max\n"
      "yazdır(x)\n"
      "@public yapı Nokta { x: tamsayı }\n"
      "// toplam x\n"
      "fonksiyon ana() {}\n";
  const EditCase cases[] = {
      {"one character typed and deleted, inside and at both ends of lines",
       "let x = 1\nyazdır(x)\nx = x + 1",
       {{insert(0, 5, "y")}, {at(0, 5, 0, 6, "")}, {insert(0, 0, " ")}, {insert(2, 9, ";")}, {at(2, 0, 2, 1, "")},
        {at(0, 0, 0, 1, "")}}},
      {"a declaration word removed and typed moves the skip line",
       "x = 1\nlet max = 1\nlet x = 2\nx + x\n",
       {{at(1, 0, 1, 4, "")}, {insert(1, 0, "sabit ")}, {at(2, 0, 2, 4, "")}, {insert(3, 0, "const ")},
        {at(1, 0, 1, 6, "fn ")}, {insert(0, 0, "değişken ")}}},
      // "sayaç" stands on its skip line only inside "sayaçlar".
      {"a name on its skip line only inside another word",
       "değişken sayaçlar = 0\ndeğişken sayaç = 1\nsayaç\n",
       {{at(0, 9, 0, 17, "toplam")}, {at(2, 0, 3, 0, "")}, {insert(0, 9, "sayaç")}, {insert(2, 0, "sayaç + sayaç\n")}},
       code_lens | semantic_tokens | document_symbols},
      // Line 1 holds line 0's only reference; its own name "b" counts 0.
      {"a count crossing 0 takes another line's lens away and back",
       "let a = 1\nlet b = a\n",
       {{at(1, 8, 1, 9, "2")}, {at(1, 8, 1, 9, "a + a")}, {at(1, 0, 2, 0, "")}, {insert(1, 0, "b = a\n")}},
       code_lens | semantic_tokens},
      // With "f" used nowhere else the lens falls to the line's next name.
      {"a count of 0 moves the lens to the line's next name",
       "fonksiyon f(x) { let y = 2 }\ny\nf(1)\n",
       {{at(2, 0, 3, 0, "")}, {at(1, 0, 1, 1, "")}, {insert(1, 0, "f(y)")}},
       code_lens},
      {"lines split and joined",
       "fonksiyon topla(a, b) { dön a + b }\ntopla(1, 2)\n",
       {{insert(0, 23, "\n    ")}, {insert(1, 4, "\r\n")}, {at(0, 23, 2, 4, "")}, {at(0, 35, 1, 0, " ")},
        {insert(0, 10, "\n")}, {at(0, 10, 1, 0, "")}}},
      {"CRLF and a lone CR",
       "let x = 1\r\nx\r\ny\rx\r\n",
       // A column past a CRLF line's end stops before its "\r"; only a whole
       // text puts something between the "\r" and the "\n", or takes the "\n".
       {{insert(0, 99, " // son")}, {at(2, 1, 2, 2, "")}, {insert(2, 1, "\r")}, {at(2, 1, 2, 2, "\r\n")},
        {at(1, 1, 2, 0, "")}, {whole("let x = 1\r\r\nx\ry\n")}, {whole("let x = 1\r\r\nx\r;\ny\n")},
        {whole("let x = 1\r\rx\r;\ny\n")}, {insert(0, 0, "x\r")}},
       code_lens | semantic_tokens | document_symbols},
      // 😀 and 𝔸 take two UTF-16 units; column 1 of a line that starts with
      // one falls inside it, so that change is skipped.
      {"Turkish letters and astral characters",
       "değişken sayaç = 0\n😀 sayaç = sayaç + 1 // ğüşiöç\n𝔸 İç 😀😀 ış\n",
       {{insert(1, 2, "x")}, {at(1, 0, 1, 2, "")}, {insert(1, 1, "!")}, {insert(2, 1, "!")}, {at(2, 5, 2, 9, "")},
        {insert(2, 2, "ş")}, {at(0, 9, 0, 14, "sayaçlar")}, {insert(2, 0, "sabit İç = 😀\n")}}},
      // A line past the last is the text's end when the text ends in "\n",
      // and past it (skipped) when not.
      {"the first and the last line, with and without a final break",
       "let x = 1\nx",
       {{insert(0, 0, "sabit y = x\n")}, {insert(2, 1, " + y")}, {insert(2, 5, "\n")}, {insert(3, 0, "y")},
        {insert(4, 0, "z")}, {at(2, 5, 3, 1, "")}, {at(0, 0, 1, 0, "")}, {at(0, 9, 1, 0, "")}}},
      {"an empty document",
       "",
       {{insert(0, 0, "let x = 1\nx")}, {at(0, 0, 1, 1, "")}, {insert(5, 0, "x")}, {at(0, 0, 0, 1, "")},
        {insert(0, 0, "\n")}, {insert(0, 0, "fn f()")}, {at(0, 0, 2, 0, "")}}},
      {"blocks of lines pasted and deleted",
       program,
       {{insert(5, 0, "let max = 2\nmax + x\nfonksiyon x() {\n  toplam\n}\n#[bench] fn b()\nb()\n\n")},
        {at(1, 0, 7, 0, "")},
        {at(9, 3, 15, 2, "")},
        {insert(0, 0, program)},
        {at(3, 0, 40, 0, "")},
        {insert(0, 0, "\n\n\n")}}},
      {"several changes in one didChange, some skipped or clamped",
       "let x = 1\nx 😀 x\n",
       {{insert(0, 4, "y"), at(1, 3, 1, 1, "reversed"), insert(9, 0, "past the last line"), insert(1, 3, "inside 😀"),
         insert(0, 99, ";"), at(0, 0, 99, 0, "to past the end")},
        {whole("let z = 1\nz\n"), insert(1, 1, " + z"), at(0, 4, 0, 5, "w"), at(2, 0, 2, 0, "w\n"),
         at(1, 0, 1, 0, "sabit ")},
        {at(0, 0, 1, 0, ""), at(0, 0, 0, 0, "const w = 2\n"), at(2, 0, 3, 0, "")}}},
      {"no change in a didChange", "let x = 1\nx", {{}, {insert(1, 1, " x")}, {}}, code_lens},
      {"whole texts as full sync sends them",
       "let x = 1\nx\nfonksiyon f(a) {\n  dön a\n}\n",
       {{whole("let y = 1\nx\nfonksiyon f(a) {\n  dön a\n}\n")},
        {whole("let y = 1\nx\ny\nfonksiyon f(a) {\n  dön a\n}\n")},
        {whole("let y = 1\ny\nfonksiyon f(a) {\n  dön a\n}\n")},
        {whole("#[test] fn t()\nt()\n")},
        {whole("")},
        {whole("x")}}},
  };
  for (const EditCase& c : cases) {
    Session s;
    s.open(uri, c.text);
    s.ask(uri);
    for (const Changes& changes : c.changes) {
      s.change(uri, changes);
      s.ask(uri);
    }
    const Outcome outcome = s.run();
    EXPECT_FALSE(outcome.mismatch) << c.name << "\n" << *outcome.mismatch;
    for (Ask a : asks_in_order) {
      if (c.moves & a) {
        EXPECT_GT(distinct(outcome, a).size(), 1u) << c.name << ": " << method_of(a) << " never changed";
      }
    }
  }
}

// Sessions of other shapes than change-then-ask.
TEST(Differential, SessionsOfEveryShape) {
  const std::string text = "let x = 1\nfn f(x)\nx + f(x)\nsabit y = x\n";
  const struct {
    std::string_view name;
    std::function<void(Session&)> steps;
  } cases[] = {
      {"several didChanges before one request",
       [&](Session& s) {
         s.open(uri, text);
         s.ask(uri);
         s.change(uri, {insert(0, 4, "y")});
         s.change(uri, {at(2, 0, 2, 1, "")});
         s.change(uri, {insert(4, 0, "let z = y\n")});
         s.change(uri, {});
         s.change(uri, {at(0, 0, 1, 0, "")});
         s.ask(uri);
         s.change(uri, {insert(0, 0, "x\n")});
         s.change(uri, {insert(0, 0, "let ")});
         s.ask(uri, code_lens);
       }},
      {"some of the requests after a change",
       [&](Session& s) {
         s.open(uri, text);
         s.change(uri, {insert(0, 4, "y")});
         s.ask(uri, code_lens);
         s.change(uri, {at(0, 4, 0, 5, "")});
         s.ask(uri, semantic_tokens);
         s.change(uri, {insert(3, 0, "\n")});
         s.ask(uri, document_symbols | code_lens);
         s.change(uri, {insert(1, 0, "let f = 2\n")});
         s.ask(uri, semantic_tokens | document_symbols);
         s.change(uri, {at(1, 0, 2, 0, "")});
         s.ask(uri);
       }},
      {"opened again with the same version, without a close",
       [&](Session& s) {
         s.open(uri, text, 3);
         s.ask(uri);
         s.change(uri, {insert(0, 4, "y")});
         s.ask(uri, code_lens);
         s.open(uri, "let y = 1\ny\n", 4);
         s.ask(uri);
         s.open(uri, "let y = 1\ny\n", 4);
         s.ask(uri);
         s.change(uri, {insert(1, 1, " + y")});
         s.open(uri, text, 5);
         s.ask(uri);
       }},
      {"closed, changed while closed, and opened again",
       [&](Session& s) {
         s.open(uri, text);
         s.ask(uri);
         s.change(uri, {insert(0, 4, "y")});
         s.close(uri);
         s.ask(uri);
         s.change(uri, {insert(0, 0, "x")});
         s.ask(uri);
         s.open(uri, text);
         s.ask(uri);
         s.change(uri, {insert(0, 4, "y")});
         s.ask(uri);
         s.close(uri);
         s.open(uri, "");
         s.ask(uri);
       }},
      {"two documents edited in turn",
       [&](Session& s) {
         s.open(uri, text);
         s.open(other_uri, text);
         s.ask(uri);
         s.ask(other_uri);
         for (std::uint32_t i = 0; i < 4; ++i) {
           s.change(uri, {insert(i, 0, "let x" + std::to_string(i) + " = x\n")});
           s.ask(other_uri, code_lens);
           s.change(other_uri, {at(i, 0, i + 1, 0, "")});
           s.ask(uri);
           s.ask(other_uri);
         }
         s.close(uri);
         s.ask(other_uri);
         s.ask(uri);
       }},
  };
  for (const auto& c : cases) {
    Session s;
    c.steps(s);
    const Outcome outcome = s.run();
    EXPECT_FALSE(outcome.mismatch) << c.name << "\n" << *outcome.mismatch;
  }
}

// Random sessions, in shards that run side by side, short and long ones
// (a fault may need a long history to show). A sanitizer or Debug build runs
// fewer; QOSA_DIFFERENTIAL_SESSIONS sets how many a shard runs.
#ifdef NDEBUG
constexpr int default_sessions = 200;
#else
constexpr int default_sessions = 20;
#endif
constexpr int shards = 8;

int sessions_per_shard() {
  if (const char* n = std::getenv("QOSA_DIFFERENTIAL_SESSIONS")) return std::atoi(n);
  return default_sessions;
}

class RandomSessions : public ::testing::TestWithParam<int> {};

TEST_P(RandomSessions, AnswerAsAFreshServer) {
  const int sessions = sessions_per_shard();
  for (int k = 0; k < sessions; ++k) {
    const std::uint64_t seed = static_cast<std::uint64_t>(GetParam()) * 1000000 + k;
    SeededChoices choices(seed);
    const Session s = random_session(choices, 20 + seed % 7 * 30);
    const Outcome outcome = s.run();
    ASSERT_FALSE(outcome.mismatch) << "seed " << seed << ", " << *outcome.mismatch;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomSessions, ::testing::Range(0, shards));

}  // namespace
}  // namespace qosa::lsp::testing::differential
