// What the colours, outline and lenses keep between changes: the lines a
// change replaces, and the lenses' way out when following a change would
// cost more than building afresh.
#include "features/kept_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/requests.h"
#include "features/document_state.h"
#include "features/lens_lines.h"

namespace qosa::lsp {
namespace {

// The lines a change touches, from the start of the first to the break of
// the last: what the caches drop and make again.
TEST(LineSplice, TakesTheWholeLinesAChangeTouches) {
  struct Case {
    std::string_view text;
    std::size_t start, end;
    std::string_view inserted;
    std::size_t first, removed, added;
    std::string_view removed_text, added_text;
  };
  const Case cases[] = {
      {"ab\ncd\nef\n", 4, 4, "X", 1, 1, 1, "cd\n", "cXd\n"},
      // A break removed joins two lines; one inserted splits one.
      {"ab\ncd\nef\n", 2, 3, "", 0, 2, 1, "ab\ncd\n", "abcd\n"},
      {"ab\ncd", 1, 1, "\n", 0, 1, 2, "ab\n", "a\nb\n"},
      // "\r\n" is one break: cutting it in two leaves a "\r" in its line.
      {"ab\r\ncd", 3, 3, "x", 0, 1, 1, "ab\r\n", "ab\rx\n"},
      // At the end of a text that ends in "\n", no line is touched; at the
      // end of one that does not, its last line is.
      {"ab\n", 3, 3, "c", 1, 0, 1, "", "c"},
      {"ab", 2, 2, "\n", 0, 1, 1, "ab", "ab\n"},
      {"", 0, 0, "x\ny", 0, 0, 2, "", "x\ny"},
      {"ab\ncd\n", 0, 6, "", 0, 2, 0, "ab\ncd\n", ""},
  };
  for (const Case& c : cases) {
    std::string room;
    const LineSplice s = line_splice(c.text, LineIndex(c.text), c.start, c.end, c.inserted, room);
    EXPECT_EQ(s.first, c.first) << c.text;
    EXPECT_EQ(s.removed, c.removed) << c.text;
    EXPECT_EQ(s.added, c.added) << c.text;
    EXPECT_EQ(s.removed_text, c.removed_text) << c.text;
    EXPECT_EQ(s.added_text, c.added_text) << c.text;
  }
}

// A name of thousands of letters on a line of one long run: finding which
// names the changed line holds would take millions of lookups, so the lenses
// are built afresh for the next answer, which stays exact.
TEST(KeptLenses, AChangeTooCostlyToFollowIsBuiltAfresh) {
  const std::string name(5000, 'a');
  const std::string text = "let " + name + " = 1\n" + name + "\nlet b = " + name + "\n";
  const std::string params = R"({"textDocument":{"uri":"file:///a.qosa"}})";
  {
    const LineIndex lines(text);
    LensLines lenses(text, [&]() -> const LineIndex& { return lines; }, "file:///a.qosa");
    std::string room;
    const std::size_t at = lines.start(2) + 10;
    EXPECT_FALSE(lenses.splice(line_splice(text, lines, at, at, "a", room)));
  }
  Server server;
  testing::open(server, "file:///a.qosa", text);
  (void)testing::ask(server, "textDocument/codeLens", params);
  DocumentState* state = server.states.find("file:///a.qosa");
  ASSERT_NE(state, nullptr);
  // Typed into the long run of the third line.
  std::vector<TextDocumentContentChangeEvent> changes(1);
  changes[0].range = Range{{2, 10}, {2, 10}};
  changes[0].text = "a";
  apply_changes_in_place(server.documents, "file:///a.qosa", changes, 2, state->listener());

  Server fresh;
  testing::open(fresh, "file:///a.qosa", get_document(server.documents, "file:///a.qosa")->text);
  EXPECT_EQ(testing::ask(server, "textDocument/codeLens", params), testing::ask(fresh, "textDocument/codeLens", params));
}

}  // namespace
}  // namespace qosa::lsp
