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

// The symbols of each line of a document, written with their line numbers
// left open, kept across changes: a change classifies again only the lines
// it touched, and the answer writes the kept lines with their numbers.
class SymbolLines {
 public:
  explicit SymbolLines(std::string_view text);
  ~SymbolLines();

  void splice(const LineSplice& splice);

  template <class Sink>
  void stream(Sink& sink) const {
    for (std::size_t line = 0; line < table_.size(); ++line) {
      if (const std::uint32_t holes = table_.extra(line)) {
        sink.add_line(table_.bytes(line), holes, static_cast<std::uint32_t>(line));
      }
    }
  }
  std::size_t expected_size() const;

  struct Scratch;  // the buffers classifying a line reuses

 private:
  void add_lines(std::string_view whole_lines);

  LineTable<std::uint32_t> table_;  // beside each line, the line holes of its symbols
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
