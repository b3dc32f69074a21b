/*
 * Counts many names in one text in a single walk. count_names gives each distinct identifier-only
 * name an id and then goes line by line. On skip lines a FirstOccurrences scan records the first
 * skip line that holds each name anywhere. On every line each maximal identifier run is looked up
 * in a hash map, which adds to total and, on the skip line, to on_skip_line. FirstOccurrences must
 * insert every name, then fill its edge table, then link, because linking steps through that
 * table.
 */
#include "features/name_search.h"

#include <algorithm>
#include <bit>

#include <boost/unordered/unordered_flat_map.hpp>

#include "features/words.h"
#include "lsp/lines.h"
#include "support/hash.h"
#include "support/utf8.h"

namespace qosa::lsp {

namespace {

// Slots of an open-addressing table for `entries`, at most half full: a
// power of two, so a hash is reduced with a mask.
std::size_t table_size(std::size_t entries) { return std::bit_ceil(std::max<std::size_t>(16, entries * 2)); }

// A piece of the text to look a name up with, and where the text ends: the
// hash may read on past a short piece instead of copying it.
struct TextPiece {
  std::string_view bytes;
  const char* readable_end;
};

struct NameHash {
  using is_transparent = void;
  using is_avalanching = void;
  std::size_t operator()(std::string_view name) const { return support::hash_bytes(name); }
  // Heterogeneous lookup needs this to equal the string_view hash for the same bytes; readable_end
  // only bounds how far hash_bytes may read.
  std::size_t operator()(const TextPiece& piece) const {
    return support::hash_bytes(piece.bytes.data(), piece.bytes.size(), piece.readable_end);
  }
};

struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  bool operator()(const TextPiece& a, std::string_view b) const { return a.bytes == b; }
  bool operator()(std::string_view a, const TextPiece& b) const { return a == b.bytes; }
};

}  // namespace

bool is_identifier_name(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const auto d = support::decode_utf8(name, i);
    if (!is_identifier_char(d.code_point)) return false;
    i += d.length;
  }
  // An empty name skips the loop and is refused here.
  return !name.empty();
}

std::vector<NameCount> count_names(std::string_view text, std::span<const std::string_view> names,
                                   std::span<const std::size_t> skip_lines) {
  // Only names made of identifier characters can equal a piece; the others count 0.
  // Each distinct name's id is its place in `distinct`.
  boost::unordered_flat_map<std::string_view, std::uint32_t, NameHash, NameEqual> id_of;
  id_of.reserve(names.size());
  std::vector<std::string_view> distinct;
  // The max value marks a name that is never looked up, so its result keeps the default NameCount:
  // total 0 and no_line.
  std::vector<std::uint32_t> ids(names.size(), std::numeric_limits<std::uint32_t>::max());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!is_identifier_name(names[i])) continue;
    // Duplicates share the first id. For example {"x","y","x"} gives ids 0,1,0 and distinct
    // {"x","y"}.
    const auto [at, added] = id_of.try_emplace(names[i], static_cast<std::uint32_t>(distinct.size()));
    if (added) distinct.push_back(names[i]);
    ids[i] = at->second;
  }

  std::vector<NameCount> counts(distinct.size());
  if (!distinct.empty()) {
    // FirstOccurrences wants distinct, non-empty names, which the identifier check and the dedup
    // above ensure.
    FirstOccurrences occurrences(distinct);
    const char* const text_end = text.data() + text.size();
    auto next_skip = skip_lines.begin();
    LineCursor lines(text);
    for (std::size_t index = 0; auto line = lines.next(); ++index) {
      const std::string_view content = line->content;
      // skip_lines is ascending, so one iterator keeps step with the line index.
      if (next_skip != skip_lines.end() && *next_skip == index) {
        ++next_skip;
        occurrences.scan(content, [&](std::uint32_t id) { counts[id].skip_line = index; });
      }
      IdentifierRuns runs(content);
      while (auto run = runs.next()) {
        const auto found = id_of.find(TextPiece{content.substr(run->begin, run->end - run->begin), text_end});
        if (found == id_of.end()) continue;
        NameCount& c = counts[found->second];
        ++c.total;
        if (c.skip_line == index) ++c.on_skip_line;
      }
    }
  }

  std::vector<NameCount> result(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (ids[i] != std::numeric_limits<std::uint32_t>::max()) result[i] = counts[ids[i]];
  }
  return result;
}

FirstOccurrences::FirstOccurrences(std::span<const std::string_view> names) {
  // 0 means no child, as the root (node 0) is never anyone's child.
  root_next_.fill(0);
  add_node();
  for (std::uint32_t id = 0; id < names.size(); ++id) insert(names[id], id);
  edges_.reserve(name_.size());
  // Node 0 is skipped because the root's edges live in root_next_.
  for (std::uint32_t node = 1; node < name_.size(); ++node) {
    for (std::uint32_t child = first_child_[node]; child != 0; child = next_sibling_[child]) {
      edges_.add(node, byte_[child], child);
    }
  }
  link();
  reported_.assign(names.size(), false);
}

void FirstOccurrences::EdgeTable::reserve(std::size_t edges) {
  // table_size leaves at least twice the edges as slots, so linear probing always meets an empty
  // slot.
  slots_.assign(table_size(edges), Slot{});
  mask_ = slots_.size() - 1;
}

void FirstOccurrences::EdgeTable::add(std::uint32_t node, unsigned char b, std::uint32_t child) {
  std::size_t i = slot(node, b);
  while (slots_[i].node != 0) i = (i + 1) & mask_;
  slots_[i] = {node, child, b};
}

std::uint32_t FirstOccurrences::add_node() {
  // The parallel vectors grow together; the new node's id is its index.
  fail_.push_back(0);
  suffix_name_.push_back(0);
  name_.push_back(none);
  first_child_.push_back(0);
  next_sibling_.push_back(0);
  byte_.push_back(0);
  return static_cast<std::uint32_t>(name_.size() - 1);
}

// The trie is built with child lists; the edge table is filled once its size is known.
void FirstOccurrences::insert(std::string_view name, std::uint32_t id) {
  std::uint32_t node = 0;
  for (const char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    // The root's children come straight from root_next_; other nodes search their sibling list,
    // which the loop guard skips for the root.
    std::uint32_t next = node == 0 ? root_next_[b] : 0;
    for (std::uint32_t child = first_child_[node]; node != 0 && child != 0; child = next_sibling_[child]) {
      if (byte_[child] == b) {
        next = child;
        break;
      }
    }
    if (next == 0) {
      next = add_node();
      if (node == 0) root_next_[b] = next;
      next_sibling_[next] = first_child_[node];
      first_child_[node] = next;
      byte_[next] = b;
    }
    node = next;
  }
  // Names are distinct, so no terminal node is overwritten.
  name_[node] = id;
}

// Failure links and suffix-name links, breadth first.
void FirstOccurrences::link() {
  std::vector<std::uint32_t> queue;
  queue.reserve(name_.size());
  // Depth-one nodes keep failure link 0, the root.
  for (std::uint32_t c = first_child_[0]; c != 0; c = next_sibling_[c]) queue.push_back(c);
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::uint32_t node = queue[head];
    for (std::uint32_t child = first_child_[node]; child != 0; child = next_sibling_[child]) {
      // This climbs the parent's failure chain until some state has an edge on the child's byte;
      // if even the root has none, the link stays 0.
      for (std::uint32_t f = fail_[node];; f = fail_[f]) {
        if (const std::uint32_t next = step(f, byte_[child])) {
          fail_[child] = next;
          break;
        }
        if (f == 0) break;
      }
      const std::uint32_t target = fail_[child];
      // The target is shallower, so breadth-first order has already set its suffix_name_. With
      // names "b","ab", the failure target of "ab" is "b", which is a name.
      suffix_name_[child] = name_[target] != none ? target : suffix_name_[target];
      queue.push_back(child);
    }
  }
}

}  // namespace qosa::lsp
