// One keystroke in a large document whose colours, outline and lenses are
// kept: what following the change costs the three kept answers (the tokens
// and symbols of the lines it touched, the lenses' rules and reference
// counts), without writing any answer; the lenses write their changed lines
// when next asked. It should not grow with the document: compare the sizes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "features/kept_lines.h"
#include "features/lens_lines.h"
#include "features/semantic_tokens.h"
#include "features/symbols.h"
#include "lsp/lines.h"
#include "program_generator.h"

namespace {

using qosa::bench::Constructs;
using qosa::bench::KeywordLanguage;
using namespace qosa::lsp;

constexpr std::string_view kUri = "file:///big.qosa";

// `lines` lines of generated programs, Turkish and English in turn.
std::string document(std::size_t lines) {
  std::string out;
  std::size_t have = 0;
  for (std::uint64_t seed = 1; have < lines; ++seed) {
    const auto language = seed % 2 ? KeywordLanguage::Turkish : KeywordLanguage::English;
    const std::string program = qosa::bench::generate_program(1 << 20, language, seed, Constructs::WithEmbedded);
    LineCursor cursor(program);
    while (const auto line = cursor.next()) {
      if (have == lines) break;
      out += line->content;
      out += '\n';
      ++have;
    }
  }
  return out;
}

// Where the keystroke goes: the end of the first line from the middle on
// that `fits`.
template <class Fits>
std::size_t place(std::string_view text, Fits fits) {
  const LineIndex index(text);
  for (std::size_t i = (index.starts() - 1) / 2;; ++i) {
    const auto line = index.line(text, i);
    if (fits(line->content)) return line->start + line->content.size();
  }
}

bool holds_any(std::string_view line, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (line.find(w) != std::string_view::npos) return true;
  }
  return false;
}

// Types "1" at `at` and takes it back, in turn: the two texts and their
// indexes are made once, so the loop holds only what the kept answers do.
void keystroke(benchmark::State& state, std::string text, std::size_t at) {
  std::string typed = text.substr(0, at);
  typed += '1';
  typed.append(text, at);
  const std::array<std::string_view, 2> texts{text, typed};
  const std::array<LineIndex, 2> indexes{LineIndex(texts[0]), LineIndex(texts[1])};
  TokenLines tokens(texts[0]);
  SymbolLines symbols(texts[0]);
  LensLines lenses(texts[0], [&]() -> const LineIndex& { return indexes[0]; }, kUri);
  std::string room;
  std::size_t now = 0;
  for (auto _ : state) {
    const std::size_t next = 1 - now;
    const LineSplice splice = now == 0 ? line_splice(texts[0], indexes[0], at, at, "1", room)
                                       : line_splice(texts[1], indexes[1], at, at + 1, "", room);
    tokens.splice(splice);
    symbols.splice(splice);
    if (!lenses.splice(splice)) state.SkipWithError("the lenses gave up");
    lenses.settle(texts[next], [&]() -> const LineIndex& { return indexes[next]; });
    now = next;
  }
  state.counters["lines"] = static_cast<double>(indexes[0].starts() - 1);
}

// In a statement that declares nothing: no name comes or goes.
void BM_KeystrokeInStatement(benchmark::State& state) {
  std::string text = document(static_cast<std::size_t>(state.range(0)));
  const std::size_t at = place(text, [](std::string_view line) {
    return line.find('(') != std::string_view::npos &&
           !holds_any(line, {"fonksiyon", "function", "fn", "değişken", "let", "sabit", "const", "test", "bench"});
  });
  keystroke(state, std::move(text), at);
}
BENCHMARK(BM_KeystrokeInStatement)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// At the end of a variable's declaration: the line keeps its name, whose
// count and skip line are followed.
void BM_KeystrokeInDeclaration(benchmark::State& state) {
  std::string text = document(static_cast<std::size_t>(state.range(0)));
  const std::size_t at = place(text, [](std::string_view line) {
    return holds_any(line, {"değişken ", "let "}) && line.find('=') != std::string_view::npos;
  });
  keystroke(state, std::move(text), at);
}
BENCHMARK(BM_KeystrokeInDeclaration)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
