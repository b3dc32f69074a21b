// What the answers kept line by line share: which lines a change replaced,
// and a table of bytes per line that is spliced as lines are replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/lines.h"
#include "lsp/writer.h"

namespace qosa::lsp {

// Lines [first, first + removed) of the text before a change give way to
// the `added` lines of `added_text`. Both texts are whole lines with their
// breaks; only a stretch at the end of its text may end without one.
struct LineSplice {
  std::size_t first = 0;
  std::size_t removed = 0;
  std::size_t added = 0;
  std::string_view removed_text;
  std::string_view added_text;
};

// The splice of a change that replaces bytes [start, end) of `text` by
// `inserted`, with `lines` the index of `text`: the lines the change touches,
// from the start of the first to the break of the last. `added_text` is made
// in `room`.
LineSplice line_splice(std::string_view text, const LineIndex& lines, std::size_t start, std::size_t end,
                       std::string_view inserted, std::string& room);

// Bytes kept for each line of a document, with a small record beside them,
// in one arena: a splice writes only the new lines' bytes and moves the
// later lines' slots. Dead bytes are dropped once they are half the live ones.
template <class Extra>
class LineTable {
 public:
  std::size_t size() const { return slots_.size(); }
  std::string_view bytes(std::size_t line) const {
    const Slot& s = slots_[line];
    return std::string_view(arena_).substr(s.offset, s.size);
  }
  std::span<char> bytes_to_change(std::size_t line) {
    const Slot& s = slots_[line];
    return std::span<char>(arena_.data() + s.offset, s.size);
  }
  const Extra& extra(std::size_t line) const { return slots_[line].extra; }
  Extra& extra(std::size_t line) { return slots_[line].extra; }

  // Calls fn(bytes) for the bytes of every line, in line order, joined into
  // as few stretches as their places in the arena allow.
  template <class Fn>
  void for_each_stretch(Fn&& fn) const {
    std::size_t begin = 0;
    std::size_t end = 0;
    for (const Slot& s : slots_) {
      if (s.size == 0) continue;
      if (s.offset != end) {
        if (end > begin) fn(std::string_view(arena_).substr(begin, end - begin));
        begin = s.offset;
      }
      end = s.offset + s.size;
    }
    if (end > begin) fn(std::string_view(arena_).substr(begin, end - begin));
  }

  // Room for the first lines, so that building them copies nothing.
  void reserve(std::size_t lines, std::size_t bytes) {
    added_.reserve(lines);
    arena_.reserve(bytes);
  }

  // Where a new line's bytes are written, at its end; `add` then takes
  // what was written since `from` as the next new line.
  std::string& arena() { return arena_; }
  std::size_t arena_size() const { return arena_.size(); }
  void add(std::size_t from, const Extra& extra) {
    added_.push_back({from, static_cast<std::uint32_t>(arena_.size() - from), extra});
  }

  // Line `line` takes the bytes written since `from` in place of its own.
  void replace(std::size_t line, std::size_t from, const Extra& extra) {
    Slot& s = slots_[line];
    dead_ += s.size;
    s = {from, static_cast<std::uint32_t>(arena_.size() - from), extra};
    if (too_dead()) compact();
  }

  // Lines [first, first + removed) give way to the lines added since the
  // last splice.
  void splice(std::size_t first, std::size_t removed) {
    if (slots_.empty()) {
      // The first lines: taken whole, with no room kept for more.
      slots_.swap(added_);
      added_ = {};
      return;
    }
    for (std::size_t i = first; i < first + removed; ++i) dead_ += slots_[i].size;
    if (added_.size() == removed) {
      std::copy(added_.begin(), added_.end(), slots_.begin() + static_cast<std::ptrdiff_t>(first));
    } else {
      const std::size_t size = slots_.size() - removed + added_.size();
      if (size > slots_.capacity()) slots_.reserve(size + size / 8);
      const auto at = slots_.begin() + static_cast<std::ptrdiff_t>(first);
      slots_.insert(slots_.erase(at, at + static_cast<std::ptrdiff_t>(removed)), added_.begin(), added_.end());
    }
    added_.clear();
    if (too_dead()) compact();
  }

 private:
  struct Slot {
    std::size_t offset;
    std::uint32_t size;
    Extra extra;
  };

  // So the arena stays within twice what it holds.
  bool too_dead() const { return dead_ > 4096 && 3 * dead_ > arena_.size(); }

  void compact() {
    std::string live;
    const std::size_t size = arena_.size() - dead_;
    live.reserve(size + size / 4);
    for (Slot& s : slots_) {
      const std::size_t offset = live.size();
      live.append(arena_, s.offset, s.size);
      s.offset = offset;
    }
    arena_.swap(live);
    dead_ = 0;
  }

  std::vector<Slot> slots_;
  std::vector<Slot> added_;
  std::string arena_;
  std::size_t dead_ = 0;
};

// Line `line`'s records, written for line number `written_with`, written
// again for the line's own number: in place when the number keeps its
// width, else anew at the arena's end, through `scratch` since the arena may
// move. `extra` then stands beside them.
template <class Extra>
void renumber_kept_line(LineTable<Extra>& table, std::size_t line, std::uint32_t written_with, const Extra& extra,
                        std::string& scratch) {
  const auto number = static_cast<std::uint32_t>(line);
  if (renumber_line_in_place(table.bytes_to_change(line), written_with, number)) {
    table.extra(line) = extra;
    return;
  }
  scratch.assign(table.bytes(line));
  const std::size_t from = table.arena().size();
  renumber_line(table.arena(), scratch, number);
  table.replace(line, from, extra);
}

}  // namespace qosa::lsp
