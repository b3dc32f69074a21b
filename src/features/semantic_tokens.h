// Semantic tokens: colours a whole document with ten text passes per line
// (annotations, keywords, declared names, strings, numbers, comments,
// operators), without the lexer or parser.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "features/kept_lines.h"
#include "features/tables.h"
#include "lsp/protocol.h"
#include "support/function_ref.h"

namespace qosa::lsp {

struct AnnotationWord {
  std::string_view text;
  std::uint32_t modifiers;
};

// The annotation words in scan order, with the security class their tokens carry.
extern const std::array<AnnotationWord, 17> semantic_annotation_table;
// Keywords in scan order, Turkish first.
extern const std::array<std::string_view, 42> semantic_keywords;
// Operators in scan order, the two-character ones first.
extern const std::array<std::string_view, 19> semantic_operators;

// The name a variable or constant declaration on `line` declares, if any.
std::optional<std::string> declared_variable_name(std::string_view line);

// Hands the ordered tokens of each line of a valid UTF-8 text to `fn`, line
// by line (lines without tokens are skipped): ordered by line and start,
// ties in the order the passes produce them.
void for_each_line_tokens(std::string_view text, support::FunctionRef<void(std::span<const SemanticToken>)> fn);

// The answer's numbers for each line of a document, kept across changes, in
// the order and form the answer holds them: a change encodes again only the
// lines it touched, and the deltaLine of the next coloured line after them,
// and the answer is the kept lines in as few stretches as they lie.
class TokenLines {
 public:
  explicit TokenLines(std::string_view text);
  ~TokenLines();

  void splice(const LineSplice& splice);

  template <class Sink>
  void stream(Sink& sink) const {
    table_.for_each_stretch([&](std::string_view lines) { sink.append_encoded(lines); });
  }
  std::size_t expected_size() const;

 private:
  struct Encoder;

  // Encodes the lines of `whole_lines`, the first being line `index`, after
  // line `previous`, the last one coloured before them (0 when none);
  // returns the last one coloured then.
  std::size_t encode(std::string_view whole_lines, std::size_t index, std::size_t previous);

  LineTable<std::uint32_t> table_;  // beside each coloured line, its deltaLine
  std::unique_ptr<Encoder> encoder_;  // what encoding a line reuses
};

// The tokens of a document, for the writer to walk.
struct DocumentTokens {
  using record = SemanticToken;
  const TokenLines* lines;

  template <class Sink>
  void stream(Sink& sink) const {
    lines->stream(sink);
  }
  std::size_t expected_size() const { return lines->expected_size(); }
};

struct DocumentState;

// The answer to "textDocument/semanticTokens/full" on the text of its
// document, from what is kept beside it.
DocumentTokens handle_semantic_tokens(const SemanticTokensParams& params, std::string_view text, DocumentState& state);

}  // namespace qosa::lsp
