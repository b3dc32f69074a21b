// Semantic tokens, document symbols and code lenses on a large document: an
// editor asks for all three after every keystroke, over the whole text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "server/dispatch.h"
#include "features/symbols.h"
#include "lsp/document.h"
#include "program_generator.h"

namespace {

using qosa::bench::Constructs;
using qosa::bench::KeywordLanguage;

// Appends up to `lines` lines of `program`, with an annotation line before
// every function head.
void append_lines(std::string& out, std::string_view program, std::size_t lines,
                  std::string_view function_head, std::string_view annotation) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < lines && pos < program.size();) {
    std::size_t end = program.find('\n', pos);
    end = end == std::string_view::npos ? program.size() : end + 1;
    const std::string_view line = program.substr(pos, end - pos);
    if (line.starts_with(function_head) && n + 1 < lines) {
      out += annotation;
      ++n;
    }
    out += line;
    ++n;
    pos = end;
  }
}

// 20,000 lines: half Turkish, half English keywords, with the embedded and
// module constructs, strings, comments and annotations.
const std::string& document() {
  static const std::string text = [] {
    constexpr std::size_t half = 10000;
    std::string out;
    const std::string turkish = qosa::bench::generate_program(1 << 20, KeywordLanguage::Turkish, 1,
                                                              Constructs::WithEmbedded);
    const std::string english = qosa::bench::generate_program(1 << 20, KeywordLanguage::English, 2,
                                                              Constructs::WithEmbedded);
    append_lines(out, turkish, half, "fonksiyon ", "@gizli @yurtiçi\n");
    append_lines(out, english, half, "fn ", "@public @realtime @wcet\n");
    return out;
  }();
  return text;
}

const boost::json::value& request_params() {
  static const boost::json::value params = boost::json::parse(R"({"textDocument":{"uri":"file:///big.qosa"}})");
  return params;
}

// A server that has just opened the big document.
std::unique_ptr<qosa::lsp::Server> opened_server() {
  auto server = std::make_unique<qosa::lsp::Server>();
  open_document(server->documents, *qosa::lsp::Uri::parse("file:///big.qosa"), document(), 1);
  return server;
}

void set_counters(benchmark::State& state, std::size_t written) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
  state.counters["doc_bytes"] = static_cast<double>(document().size());
  state.counters["json_bytes"] = static_cast<double>(written);
}

// One request on the big document, as the method table answers it.
void answer_request(benchmark::State& state, std::string_view method) {
  const auto server = opened_server();
  for (auto _ : state) {
    auto answer = qosa::lsp::handle_request(request_params(), method, *server);
    benchmark::DoNotOptimize(answer);
  }
  set_counters(state, qosa::lsp::handle_request(request_params(), method, *server)->text().size());
}

void BM_SemanticTokens(benchmark::State& state) { answer_request(state, "textDocument/semanticTokens/full"); }
BENCHMARK(BM_SemanticTokens)->Unit(benchmark::kMillisecond);

void BM_DocumentSymbols(benchmark::State& state) { answer_request(state, "textDocument/documentSymbol"); }
BENCHMARK(BM_DocumentSymbols)->Unit(benchmark::kMillisecond);

void BM_CodeLens(benchmark::State& state) { answer_request(state, "textDocument/codeLens"); }
BENCHMARK(BM_CodeLens)->Unit(benchmark::kMillisecond);

// The first answer after a didOpen: each iteration asks a server that has
// just opened the document, so nothing kept from an earlier answer helps.
void first_answer(benchmark::State& state, std::string_view method) {
  std::size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto server = opened_server();
    state.ResumeTiming();
    {
      auto answer = qosa::lsp::handle_request(request_params(), method, *server);
      benchmark::DoNotOptimize(answer);
      state.PauseTiming();
      written = answer->text().size();
    }
    server.reset();
    state.ResumeTiming();
  }
  set_counters(state, written);
}

void BM_FirstSemanticTokens(benchmark::State& state) { first_answer(state, "textDocument/semanticTokens/full"); }
BENCHMARK(BM_FirstSemanticTokens)->Unit(benchmark::kMillisecond);

void BM_FirstDocumentSymbols(benchmark::State& state) { first_answer(state, "textDocument/documentSymbol"); }
BENCHMARK(BM_FirstDocumentSymbols)->Unit(benchmark::kMillisecond);

void BM_FirstCodeLens(benchmark::State& state) { first_answer(state, "textDocument/codeLens"); }
BENCHMARK(BM_FirstCodeLens)->Unit(benchmark::kMillisecond);

}  // namespace
