// What the features keep for each open document between messages, beside its
// text in the store: the index of its words and what its last diagnostics
// parse kept. The server keeps it in step with the store from the didOpen,
// didChange and didClose rows; nothing here is keyed by a version or by the
// address of a text, which a change may reuse.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "features/code_lens.h"
#include "features/lens_lines.h"
#include "features/semantic_tokens.h"
#include "features/symbols.h"
#include "features/word_index.h"
#include "lsp/document.h"
#include "parser/source.h"

namespace qosa::lsp {

// The answers of the colours, the outline and the lenses, kept line by line
// with the index of lines they share. Each is made by the first request
// that asks for it, and from then on is told of every change, while the
// lines the change replaces still exist.
class KeptLines final : public TextListener {
 public:
  explicit KeptLines(std::string_view text) : text_size_(text.size()) {}

  // Made when first needed: an answer alone needs none.
  const LineIndex& lines(std::string_view text) override;
  void replacing(std::string_view text, std::size_t start, std::size_t end, std::string_view inserted) override;

  // Whether this follows `text`, the document's text: a text the store
  // changed without telling is not.
  bool follows(std::string_view text) const { return text.size() == text_size_; }

  // What each request reads, made from `text`, the document's current text,
  // when first asked.
  const TokenLines& tokens(std::string_view text);
  const SymbolLines& symbols(std::string_view text);
  // With every count settled; `uri` is the request's.
  const LensLines& lenses(std::string_view text, std::string_view uri);

 private:
  LineIndex& index(std::string_view text);

  std::optional<LineIndex> lines_;
  std::size_t text_size_;
  std::unique_ptr<TokenLines> tokens_;
  std::unique_ptr<SymbolLines> symbols_;
  std::unique_ptr<LensLines> lenses_;
  std::string added_;  // the lines a change adds, as the caches read them
};

struct DocumentState {
  // Built by the first search after each change of the text.
  std::unique_ptr<const WordIndex> words;
  // Kept across changes: it checks what it reuses, which is what makes a
  // keystroke cheap.
  parser::StatementCache statements;
  // Kept across changes, told of each by the store.
  std::unique_ptr<KeptLines> kept_lines;

  // The lines kept for `text`, the document's current text, made when missing.
  KeptLines& kept(std::string_view text);
  // What the store tells of a change; none until something is kept.
  TextListener* listener() { return kept_lines.get(); }
};

// By uri, as the store keys its documents.
class DocumentStates {
 public:
  // A document was opened (or opened again): nothing of an earlier text
  // stays. Returns its fresh state.
  DocumentState& opened(std::string_view uri);
  // Its text changed: the word index goes. Returns its state.
  DocumentState& changed(std::string_view uri);
  void closed(std::string_view uri);

  // The state of a document, or none.
  DocumentState* find(std::string_view uri);

  // The state of an open document, made when missing.
  DocumentState& of(std::string_view uri);
  // The word index of an open document, built when missing.
  const WordIndex& words(const Document& document);

 private:
  std::unordered_map<std::string, DocumentState, UriHash, std::equal_to<>> states_;
};

// What a search of every open document works with: their texts and what is
// kept beside each. Lives for one request.
struct Workspace {
  DocumentSnapshot documents;
  DocumentStates& states;
};

// The open documents in which `word` occurs as a whole word, with its
// occurrences, in the order the store yields them.
std::vector<DocumentOccurrences> find_word_in_documents(Workspace& workspace, std::string_view word);

}  // namespace qosa::lsp
