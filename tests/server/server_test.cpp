/*
 * These tests drive `run` end to end over framed JSON bodies and compare the framed output and the
 * log with exact expected text. Each Session joins its framed bodies, plus an optional raw tail,
 * into one input and runs the loop once in its constructor. It keeps the server, the output, the
 * log writes and how the run ended. Because output is compared as text, key order in expected
 * messages must match what the writer emits. The open, change, close and published helpers build
 * those messages.
 */
#include "server/server.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "common/test_streams.h"
#include "features/code_lens.h"
#include "features/semantic_tokens.h"
#include "features/symbols.h"
#include "lsp/writer.h"

namespace qosa::lsp {
namespace {

using testing::frame;
using testing::StringReader;
using testing::StringWriter;
using Lines = std::vector<std::string>;

// One run of the loop over the framed bodies.
struct Session {
  Server server;
  StringWriter out, log;
  // Holds how the run ended, or the I/O or message error that stopped it.
  std::expected<RunEnd, IoError> end;

  // Bodies are framed in order; the tail is appended unframed so a test can feed a truncated or
  // malformed frame.
  explicit Session(std::vector<std::string> bodies, std::string tail = "") {
    std::string input;
    for (const auto& b : bodies) input += frame(b);
    input += tail;
    StringReader reader(input, 4096);
    end = run(server, reader, out, log);
  }
  // The first log write is the start message, so this assumes the run logged at least that one
  // line.
  Lines log_after_start() const { return Lines(log.writes.begin() + 1, log.writes.end()); }
};

// The text is pasted into the JSON as is, so callers must escape newlines and quotes themselves,
// as "ab\\ncd" does.
std::string open(std::string_view uri, std::string_view text, int version = 1) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
         std::string(uri) + R"(","languageId":"qosa","version":)" + std::to_string(version) +
         R"(,"text":")" + std::string(text) + R"("}}})";
}

// `changes` is a raw JSON array of content changes; the default version 2 is one above what `open`
// sends.
std::string change(std::string_view uri, std::string_view changes, int version = 2) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
         std::string(uri) + R"(","version":)" + std::to_string(version) + R"(},"contentChanges":)" +
         std::string(changes) + "}}";
}

std::string close(std::string_view uri) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":")" +
         std::string(uri) + R"("}}})";
}

// Diagnostics come before the uri here because the comparison is textual and must follow the
// writer's key order.
std::string published(std::string_view uri, std::string_view diagnostics = "[]") {
  return frame(R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":)" +
               std::string(diagnostics) + R"(,"uri":")" + std::string(uri) + R"("}})");
}

// Expected diagnostics for text with one more opening brace than closing ones; the message reports
// one opening and zero closing.
const std::string missing_brace =
    R"([{"message":"Eksik kapatma parantezi: 1 açılış, 0 kapanış","range":{"end":{"character":1,"line":0},)"
    R"("start":{"character":0,"line":0}},"severity":1,"source":"QOSA"}])";

TEST(Run, EndOfInputAfterAMessage) {
  // A shutdown request is answered with a null result, and input running out afterwards is a
  // normal end, not an error.
  Session s({R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})"});
  ASSERT_TRUE(s.end);
  EXPECT_EQ(*s.end, RunEnd::end_of_input);
  EXPECT_EQ(s.out.text(), frame(R"({"jsonrpc":"2.0","id":1,"result":null})"));
  // One write per line.
  EXPECT_EQ(s.log.writes, (Lines{"QOSA Language Server başlatıldı...\n", "İstek alındı: shutdown\n",
                                 "EOF alındı, sunucu kapatılıyor...\n"}));
}

TEST(Run, EndOfInputInsideABody) {
  // The header promises 40 bytes but only 10 follow, so the body read fails; no end-of-input line
  // is logged in that case.
  Session s({}, "Content-Length: 40\r\n\r\n{\"jsonrpc\"");
  ASSERT_FALSE(s.end);
  EXPECT_EQ(s.end.error().message, "failed to fill whole buffer");
  EXPECT_EQ(s.log_after_start(), Lines{});
}

TEST(Run, ExitEndsAtOnceWithOrWithoutShutdown) {
  // The second form carries params and still ends the run. A shutdown before exit is not needed,
  // and the shutdown queued after it is never read.
  for (std::string exit : {R"({"jsonrpc":"2.0","method":"exit"})", R"({"jsonrpc":"2.0","method":"exit","params":[1]})"}) {
    Session s({exit, R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})"});
    ASSERT_TRUE(s.end);
    EXPECT_EQ(*s.end, RunEnd::exit_notification);
    EXPECT_EQ(s.out.text(), "");
    EXPECT_EQ(s.log_after_start(), (Lines{"Bildirim alındı: exit\n", "Çıkış bildirimi alındı\n"}));
  }
}

TEST(Run, RequestsAnswerWithTheirId) {
  // Null and string ids are echoed back unchanged. "exit" sent with an id is a request, so it gets
  // "method not found" instead of ending the run.
  Session s({R"({"jsonrpc":"2.0","id":null,"method":"shutdown"})",
             R"({"jsonrpc":"2.0","id":"abc","method":"nope","params":{}})",
             R"({"jsonrpc":"2.0","id":3,"method":"exit"})"});
  EXPECT_EQ(s.out.text(),
            frame(R"({"jsonrpc":"2.0","id":null,"result":null})") +
                frame(R"({"jsonrpc":"2.0","id":"abc","error":{"code":-32601,"message":"Method not found: nope"}})") +
                frame(R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"Method not found: exit"}})"));
  // The loop went on past the "exit" request and ended only when the input ran out.
  EXPECT_EQ(*s.end, RunEnd::end_of_input);
}

TEST(Run, OtherNotifications) {
  // Method names match case-sensitively, so "Exit" is unknown. An empty name is logged the same
  // way. The array body is taken as a notification named by its second element.
  Session s({R"({"jsonrpc":"2.0","method":"initialized","params":{}})", R"({"jsonrpc":"2.0","method":"Exit"})",
             R"({"jsonrpc":"2.0","method":""})", R"(["2.0","$/cancelRequest",{"id":1}])"});
  EXPECT_EQ(s.log_after_start(),
            (Lines{"Bildirim alındı: initialized\n", "Sunucu başlatıldı\n", "Bildirim alındı: Exit\n",
                   "Bilinmeyen bildirim: Exit\n", "Bildirim alındı: \n", "Bilinmeyen bildirim: \n",
                   "Bildirim alındı: $/cancelRequest\n", "Bilinmeyen bildirim: $/cancelRequest\n",
                   "EOF alındı, sunucu kapatılıyor...\n"}));
  EXPECT_EQ(s.out.text(), "");
}

TEST(Run, DocumentNotifications) {
  const std::string uri = "file:///a.qosa";
  // The first open uses an upper-case scheme, yet its diagnostics and log show the lower-case uri.
  // The second open's "{}" clears the diagnostics, and deleting character 1 leaves "{" again. The
  // change whose range starts past the text and ends before its start still publishes. The change
  // and close after closing publish nothing.
  Session s({open("FILE:///a.qosa", "a { b"), open(uri, "{}", 4),
             change(uri, R"([{"range":{"start":{"line":0,"character":1},"end":{"line":0,"character":2}},"text":""}])"),
             change(uri, R"([{"range":{"start":{"line":5,"character":0},"end":{"line":0,"character":0}},"text":"x"}])", 9),
             close(uri), change(uri, R"([{"text":"x"}])"), close(uri)});
  // Four publishes: two opens and two changes before the first close. Notifications after the
  // close add no output.
  EXPECT_EQ(s.out.text(), published(uri, missing_brace) + published(uri) + published(uri, missing_brace) +
                              published(uri, missing_brace));
  EXPECT_EQ(s.log_after_start(),
            (Lines{"Bildirim alındı: textDocument/didOpen\n", "Döküman açıldı: file:///a.qosa\n",
                   "Bildirim alındı: textDocument/didOpen\n", "Döküman açıldı: file:///a.qosa\n",
                   "Bildirim alındı: textDocument/didChange\n", "Döküman değişti: file:///a.qosa\n",
                   "Bildirim alındı: textDocument/didChange\n", "Döküman değişti: file:///a.qosa\n",
                   "Bildirim alındı: textDocument/didClose\n", "Döküman kapatıldı: file:///a.qosa\n",
                   "Bildirim alındı: textDocument/didChange\n", "Döküman değişti: file:///a.qosa\n",
                   "Bildirim alındı: textDocument/didClose\n", "Döküman kapatıldı: file:///a.qosa\n",
                   "EOF alındı, sunucu kapatılıyor...\n"}));
  // The store is empty at the end even though a change arrived for the closed document.
  EXPECT_TRUE(s.server.documents.documents.empty());
}

TEST(Run, StoreFollowsTheNotifications) {
  const std::string uri = "file:///a.qosa";
  Session s({open(uri, "ab\\ncd"), change(uri, R"([{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":1}},"text":"X"}])", 7)});
  const Document* d = get_document(s.server.documents, uri);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text, "ab\nXd");
  EXPECT_EQ(d->version, 7);
}

// The word index kept beside a document follows its text: after a change, a
// second opening (with the same version, which proves nothing) and a closing.
TEST(Run, SearchesFollowTheTextThroughEveryNotification) {
  const std::string uri = "file:///a.qosa";
  const auto references = [&](int id) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"textDocument/references","params":{"textDocument":{"uri":")" + uri +
           R"("},"position":{"line":0,"character":0},"context":{"includeDeclaration":false}}})";
  };
  // Frames a result exactly as a response to request `id` is written.
  const auto answer = [](int id, std::string_view result) {
    return frame(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" + std::string(result) + "}");
  };
  // Builds one location on a single line, from `start` to `end`, with keys in the writer's order.
  const auto at = [&](int line, int start, int end) {
    return R"({"range":{"end":{"character":)" + std::to_string(end) + R"(,"line":)" + std::to_string(line) +
           R"(},"start":{"character":)" + std::to_string(start) + R"(,"line":)" + std::to_string(line) + R"(}},"uri":")" +
           uri + R"("})";
  };
  // References at 0:0 with the declaration excluded. The first query finds two "ab"s, and after
  // the full change it finds three. The reopen with the same version 2 still replaces the text,
  // leaving one. After the close the answer is null. In "x ab" the word at 0:0 is "x", so only
  // 0..1 comes back.
  Session s({open(uri, "ab ab"), references(1), change(uri, R"([{"text":"ab\nab ab"}])"), references(2),
             open(uri, "ab", 2), references(3), close(uri), references(4), open(uri, "x ab", 2), references(5)});
  // Each open and change publishes empty diagnostics before the next answer; the close publishes
  // nothing.
  EXPECT_EQ(s.out.text(), published(uri) + answer(1, "[" + at(0, 0, 2) + "," + at(0, 3, 5) + "]") + published(uri) +
                              answer(2, "[" + at(0, 0, 2) + "," + at(1, 0, 2) + "," + at(1, 3, 5) + "]") +
                              published(uri) + answer(3, "[" + at(0, 0, 2) + "]") + answer(4, "null") +
                              published(uri) + answer(5, "[" + at(0, 0, 1) + "]"));
}

// Answers large enough to go out in pieces borrowed from what the document
// keeps, after changes that moved lines: each frame holds, in order, what the
// record writers write for the text on their own.
TEST(Run, LargeKeptAnswersGoOutWhole) {
  const std::string uri = "file:///a.qosa";
  std::string text;
  // Builds 3000 three-line functions, each calling f(i/2), so every answer is large.
  for (int i = 0; i < 3000; ++i) {
    text += "fonksiyon f" + std::to_string(i) + "(a) -> tamsayı {\n  değişken x" + std::to_string(i) +
            " = f" + std::to_string(i / 2) + "(1)\n}\n";
  }
  // Mirrors the edit below, an insertion at 0:0, so every later line moves down by one.
  const std::string changed = "let y = 1\n" + text;
  const auto request = [&](int id, std::string_view method) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + std::string(method) +
           R"(","params":{"textDocument":{"uri":")" + uri + R"("}}})";
  };
  const char* const methods[] = {"textDocument/semanticTokens/full", "textDocument/documentSymbol",
                                 "textDocument/codeLens"};
  std::string escaped;  // as JSON: the text holds no quote or backslash
  for (const char c : text) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  std::vector<std::string> bodies{open(uri, escaped)};
  for (int round = 0; round < 2; ++round) {
    // Request ids are 0, 1, 2 in the first round and 10, 11, 12 in the second. The change goes
    // only between the rounds.
    for (int m = 0; m < 3; ++m) bodies.push_back(request(10 * round + m, methods[m]));
    if (round == 0) bodies.push_back(change(uri, R"([{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"text":"let y = 1\n"}])"));
  }
  Session s(bodies);

  // Computes each answer straight from a given text with the feature functions. Semantic tokens
  // are gathered line by line, then encoded in one call, so the server's pieced output can be
  // checked against them.
  const auto written = [&](std::string_view current) {
    std::vector<std::string> out;
    std::vector<SemanticToken> tokens;
    for_each_line_tokens(current, [&](std::span<const SemanticToken> line) { tokens.insert(tokens.end(), line.begin(), line.end()); });
    out.push_back(encode_semantic_tokens(tokens));
    out.emplace_back();
    write_json(out.back(), handle_document_symbols(current));
    out.emplace_back();
    write_json(out.back(), compute_code_lenses(current, uri));
    return out;
  };
  std::string expected = published(uri);
  for (int round = 0; round < 2; ++round) {
    const auto answers = written(round == 0 ? text : changed);
    for (int m = 0; m < 3; ++m) {
      // Each answer must be longer than twice `borrowed_at_least`, so the large-answer case the
      // test is named for is really reached.
      ASSERT_GT(answers[m].size(), 2 * borrowed_at_least);
      expected += frame(R"({"jsonrpc":"2.0","id":)" + std::to_string(10 * round + m) + R"(,"result":)" + answers[m] + "}");
    }
    if (round == 0) expected += published(uri);
  }
  EXPECT_EQ(s.out.text(), expected);
}

TEST(Run, BadDocumentParamsAreLoggedAndSurvived) {
  // The didOpen has no params, the didChange has an empty contentChanges list, and the didClose
  // has null params. Each is rejected and logged, the loop continues, and the shutdown is still
  // answered.
  Session s({R"({"jsonrpc":"2.0","method":"textDocument/didOpen"})",
             R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"a.qosa","version":1},"contentChanges":[]}})",
             R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":null})",
             R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})"});
  EXPECT_EQ(s.log_after_start(),
            (Lines{"Bildirim alındı: textDocument/didOpen\n",
                   "Notification textDocument/didOpen hatası: Invalid didOpen params\n",
                   "Bildirim alındı: textDocument/didChange\n",
                   "Notification textDocument/didChange hatası: Invalid didChange params\n",
                   "Bildirim alındı: textDocument/didClose\n",
                   "Notification textDocument/didClose hatası: Invalid didClose params\n",
                   "İstek alındı: shutdown\n", "EOF alındı, sunucu kapatılıyor...\n"}));
  EXPECT_TRUE(s.server.documents.documents.empty());
  EXPECT_EQ(s.out.text(), frame(R"({"jsonrpc":"2.0","id":1,"result":null})"));
}

TEST(Run, MessageErrorsEndTheRun) {
  // A response body (result, no method) is a message error that ends the run at once. The shutdown
  // after it is never answered.
  Session s({R"({"jsonrpc":"2.0","id":1,"result":null})", R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})"});
  ASSERT_FALSE(s.end);
  EXPECT_EQ(s.end.error().message, "Invalid request: missing field `method`");
  EXPECT_EQ(s.out.text(), "");
}

// Output that fails from the first write on: a closed pipe.
TEST(Run, AFailedResponseWriteEndsTheRun) {
  Server server;
  StringReader reader(frame(R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})"));
  StringWriter out, log;
  // Every write to the output fails, starting with the first.
  out.fail = testing::broken_pipe();
  auto end = run(server, reader, out, log);
  // A failed response write ends the run with that write's error.
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error().message, "Broken pipe (os error 32)");
}

TEST(Run, AFailedDiagnosticsWriteIsLoggedAndSurvived) {
  Server server;
  StringReader reader(frame(open("file:///a.qosa", "x")) + frame(change("file:///a.qosa", R"([{"text":"y"}])")));
  StringWriter out, log;
  out.fail = testing::broken_pipe();
  // Diagnostics writes fail here too, but each failure is only logged against its notification,
  // and the run reaches end of input.
  auto end = run(server, reader, out, log);
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, RunEnd::end_of_input);
  EXPECT_EQ(Lines(log.writes.begin() + 1, log.writes.end()),
            (Lines{"Bildirim alındı: textDocument/didOpen\n", "Döküman açıldı: file:///a.qosa\n",
                   "Notification textDocument/didOpen hatası: Broken pipe (os error 32)\n",
                   "Bildirim alındı: textDocument/didChange\n", "Döküman değişti: file:///a.qosa\n",
                   "Notification textDocument/didChange hatası: Broken pipe (os error 32)\n",
                   "EOF alındı, sunucu kapatılıyor...\n"}));
  // The store still took the change even though its diagnostics could not be written.
  EXPECT_EQ(get_document(server.documents, "file:///a.qosa")->text, "y");
}

}  // namespace
}  // namespace qosa::lsp
