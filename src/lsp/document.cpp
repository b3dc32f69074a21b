#include "lsp/document.h"

#include <algorithm>
#include <cstring>

#include "lsp/lines.h"
#include "lsp/positions.h"

namespace qosa::lsp {

const Document& open_document(DocumentStore& store, Uri uri, std::string text, std::int32_t version) {
  std::string key = uri.str();
  Document document{std::move(uri), std::move(text), version};
  auto [it, added] = store.documents.try_emplace(std::move(key));
  it->second = std::move(document);
  return it->second;
}

namespace {

// How many bytes two texts share at their start; compared a block at a time.
std::size_t common_prefix(std::string_view a, std::string_view b) {
  constexpr std::size_t block = 256;
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i + block <= n && std::memcmp(a.data() + i, b.data() + i, block) == 0) i += block;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// How many bytes they share at their end, at most `most`.
std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t most) {
  constexpr std::size_t block = 256;
  const char* const a_end = a.data() + a.size();
  const char* const b_end = b.data() + b.size();
  std::size_t i = 0;
  while (i + block <= most && std::memcmp(a_end - i - block, b_end - i - block, block) == 0) i += block;
  while (i < most && a_end[-1 - static_cast<std::ptrdiff_t>(i)] == b_end[-1 - static_cast<std::ptrdiff_t>(i)]) ++i;
  return i;
}

// Tells the listener of a whole-text change as the stretch the two texts do not share.
void tell_replaced(TextListener& listener, std::string_view before, std::string_view after) {
  const std::size_t prefix = common_prefix(before, after);
  const std::size_t suffix = common_suffix(before, after, std::min(before.size(), after.size()) - prefix);
  listener.replacing(before, prefix, before.size() - suffix, after.substr(prefix, after.size() - suffix - prefix));
}

}  // namespace

const Document* apply_changes_in_place(DocumentStore& store, std::string_view uri,
                                       std::span<TextDocumentContentChangeEvent> changes,
                                       std::int32_t version, TextListener* listener) {
  auto it = store.documents.find(uri);
  if (it == store.documents.end()) return nullptr;
  std::string& text = it->second.text;
  // One ranged change walks the text once either way; from two on, an index
  // built once pays for itself. A listener's index is always at hand.
  const auto ranged = std::count_if(changes.begin(), changes.end(), [](const auto& c) { return c.range.has_value(); });
  std::optional<LineIndex> own;
  for (auto& change : changes) {
    if (!change.range) {
      if (listener) tell_replaced(*listener, text, change.text);
      text.swap(change.text);
      own.reset();
      continue;
    }
    if (!listener && !own && ranged > 1) own.emplace(text);
    const LineIndex* index = listener ? &listener->lines(text) : own ? &*own : nullptr;
    auto offset = [&](const Position& p) {
      return index ? position_to_offset(text, index->line(text, p.line), p.character)
                   : position_to_offset(text, p.line, p.character);
    };
    const auto start = offset(change.range->start);
    const auto end = offset(change.range->end);
    // Past the end, reversed, or inside a character: splicing there would
    // lose text or break its UTF-8, so the change is skipped.
    if (!start || !end || *start > *end) continue;
    if (listener) listener->replacing(text, *start, *end, change.text);
    text.replace(*start, *end - *start, change.text);
    if (own) own->splice(*start, *end, change.text);
  }
  it->second.version = version;
  return &it->second;
}

const Document* apply_changes(DocumentStore& store, std::string_view uri,
                              std::vector<TextDocumentContentChangeEvent> changes,
                              std::int32_t version) {
  return apply_changes_in_place(store, uri, changes, version);
}

const Document* get_document(const DocumentStore& store, std::string_view uri) {
  auto it = store.documents.find(uri);
  return it == store.documents.end() ? nullptr : &it->second;
}

void close_document(DocumentStore& store, std::string_view uri) {
  auto it = store.documents.find(uri);
  if (it != store.documents.end()) store.documents.erase(it);
}

std::optional<std::string_view> DocumentSnapshot::text(std::string_view uri) const {
  const Document* document = get_document(*store_, uri);
  if (!document) return std::nullopt;
  return std::string_view(document->text);
}

DocumentSnapshot snapshot_documents(const DocumentStore& store) { return DocumentSnapshot(store); }

}  // namespace qosa::lsp
