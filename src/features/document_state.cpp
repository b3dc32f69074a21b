/*
 * Keeps, for each open document keyed by its uri, a word index built lazily and a KeptLines cache
 * that is told of each edit. The map takes string_view keys directly through UriHash and
 * std::equal_to<>, so only of copies a uri, and only when it adds an entry. opened resets a state,
 * changed drops only the word index, and closed erases the state. KeptLines patches its line index
 * and whichever token, symbol and lens caches exist on each replacing call, and builds each of
 * them only when first asked for it.
 */
#include "features/document_state.h"

namespace qosa::lsp {

DocumentState& DocumentStates::opened(std::string_view uri) {
  DocumentState& state = of(uri);
  // Assigning a fresh state reuses the map entry but drops the words, statement cache and kept
  // lines of any earlier text.
  state = DocumentState();
  return state;
}

DocumentState& DocumentStates::changed(std::string_view uri) {
  DocumentState& state = of(uri);
  // The statement cache and kept lines stay, since they follow each edit themselves; only the word
  // index must be rebuilt.
  state.words.reset();
  return state;
}

void DocumentStates::closed(std::string_view uri) {
  auto it = states_.find(uri);
  if (it != states_.end()) states_.erase(it);
}

DocumentState* DocumentStates::find(std::string_view uri) {
  auto it = states_.find(uri);
  return it == states_.end() ? nullptr : &it->second;
}

DocumentState& DocumentStates::of(std::string_view uri) {
  auto it = states_.find(uri);
  // try_emplace copies the view into an owned key only for a new uri; references to other states
  // stay valid across a rehash.
  if (it == states_.end()) it = states_.try_emplace(std::string(uri)).first;
  return it->second;
}

const WordIndex& DocumentStates::words(const Document& document) {
  DocumentState& state = of(document.uri.str());
  if (!state.words) state.words = std::make_unique<const WordIndex>(build_word_index(document.text));
  return *state.words;
}

KeptLines& DocumentState::kept(std::string_view text) {
  // A missing cache, or one whose recorded size differs from the text's, is made anew, losing any
  // tokens, symbols and lenses it held.
  if (!kept_lines || !kept_lines->follows(text)) kept_lines = std::make_unique<KeptLines>(text);
  return *kept_lines;
}

// The text is read only on first use; after that the index is kept in step by replacing, and later
// text arguments are ignored.
LineIndex& KeptLines::index(std::string_view text) { return lines_ ? *lines_ : lines_.emplace(text); }

const LineIndex& KeptLines::lines(std::string_view text) { return index(text); }

void KeptLines::replacing(std::string_view text, std::size_t start, std::size_t end, std::string_view inserted) {
  LineIndex& lines = index(text);
  // The splice is computed from the index before lines.splice below updates it, so each cache sees
  // the old lines; added_text views added_, valid until the next change.
  const LineSplice splice = line_splice(text, lines, start, end, inserted, added_);
  if (tokens_) tokens_->splice(splice);
  if (symbols_) symbols_->splice(splice);
  // A lens cache that cannot follow the splice is dropped and rebuilt by the next lenses request.
  if (lenses_ && !lenses_->splice(splice)) lenses_.reset();
  lines.splice(start, end, inserted);
  // For example, 100 bytes with [10, 15) replaced by 2 bytes gives 100 - 5 + 2 = 97.
  text_size_ = text_size_ - (end - start) + inserted.size();
}

const TokenLines& KeptLines::tokens(std::string_view text) {
  if (!tokens_) tokens_ = std::make_unique<TokenLines>(text);
  return *tokens_;
}

const SymbolLines& KeptLines::symbols(std::string_view text) {
  if (!symbols_) symbols_ = std::make_unique<SymbolLines>(text);
  symbols_->renumber();
  return *symbols_;
}

const LensLines& KeptLines::lenses(std::string_view text, std::string_view uri) {
  const auto index = [&]() -> const LineIndex& { return lines(text); };
  if (!lenses_ || lenses_->uri() != uri) {
    // A cache made for another uri would hold lenses naming that uri, so it is rebuilt.
    lenses_ = std::make_unique<LensLines>(text, index, uri);
  } else {
    // Names left uncounted by splices are counted first, so rewrite sees settled counts.
    lenses_->settle(text, index);
    lenses_->rewrite(text, index);
  }
  return *lenses_;
}

std::vector<DocumentOccurrences> find_word_in_documents(Workspace& workspace, std::string_view word) {
  std::vector<const Document*> documents;
  std::vector<WordIndex::Indexed> texts;
  documents.reserve(workspace.documents.size());
  texts.reserve(workspace.documents.size());
  workspace.documents.for_each_document([&](std::string_view, const Document& d) {
    documents.push_back(&d);
    // The two vectors grow in step, so found[i] belongs to documents[i].
    texts.push_back({&workspace.states.words(d), d.text});
  });
  std::vector<WordIndex::Occurrences> found = WordIndex::find_in_each(texts, word);
  std::vector<DocumentOccurrences> out;
  for (std::size_t i = 0; i < found.size(); ++i) {
    // The uri pointer points into the snapshot, so the result must not outlive
    // workspace.documents.
    if (!found[i].empty()) out.push_back({&documents[i]->uri, std::move(found[i])});
  }
  return out;
}

}  // namespace qosa::lsp
