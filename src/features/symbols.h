// Document symbols: the flat outline of a document (functions, variables,
// constants, structures), found with plain text tests in both keyword
// languages, one line at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/kept_lines.h"
#include "lsp/protocol.h"
#include "support/function_ref.h"

namespace qosa::lsp {

// The text after its first n characters; empty when it has n or fewer.
std::string_view slice_from_char(std::string_view text, std::size_t n);

// Hands the symbols of a valid UTF-8 text to `fn`, in line order: on each
// line the function, then the variable or constant, then the structure. A
// symbol's texts live until the next call.
void for_each_symbol(std::string_view text, support::FunctionRef<void(const SymbolRecord&)> fn);

// The symbols of each line of a document as the answer holds them, kept
// across changes: a change classifies again only the lines it touched; the
// lines after them, when lines came or went, are written again with their
// new numbers before the next answer, which is the kept lines in as few
// stretches as they lie.
class SymbolLines {
 public:
  explicit SymbolLines(std::string_view text);
  ~SymbolLines();

  void splice(const LineSplice& splice);
  // Writes the lines that moved again, with their new numbers.
  void renumber();

  // After renumber.
  template <class Sink>
  void stream(Sink& sink) const {
    table_.for_each_stretch([&](std::string_view symbols) { sink.add_written(symbols); });
  }
  std::size_t expected_size() const;

  struct Scratch;  // the buffers classifying a line reuses

 private:
  // The lines of `whole_lines`, the first being line `index`.
  void add_lines(std::string_view whole_lines, std::size_t index);

  LineTable<std::uint32_t> table_;  // beside each line, the number it was written with
  std::size_t moved_from_;          // lines from here on may have moved
  std::unique_ptr<Scratch> scratch_;
};

// The symbols of a document, for the writer to walk: kept beside the
// document, or made for this answer alone.
struct DocumentSymbols {
  using record = SymbolRecord;
  const SymbolLines* lines;
  std::shared_ptr<const SymbolLines> owned;

  template <class Sink>
  void stream(Sink& sink) const {
    lines->stream(sink);
  }
  std::size_t expected_size() const { return lines->expected_size(); }
};

// The array of the text's symbols.
DocumentSymbols handle_document_symbols(std::string_view text);

struct DocumentState;

// The request, on the text of its document, from what is kept beside it.
DocumentSymbols document_symbols_request(const DocumentSymbolParams& params, std::string_view text,
                                         DocumentState& state);

}  // namespace qosa::lsp
