// The code lenses of each line of a document, kept across changes, with the
// reference counts of the names the references rule tries kept up to date
// by what each change removed and added, so a keystroke costs what it touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "features/code_lens.h"
#include "features/kept_lines.h"
#include "features/name_search.h"
#include "lsp/lines.h"
#include "lsp/writer.h"
#include "support/function_ref.h"

namespace qosa::lsp {

// A name's count is its whole-word occurrences on every line but its skip
// line (the first line that holds a declaration word and contains the name
// anywhere). A change takes the removed lines' occurrences out and adds the
// new lines'; a skip line that goes finds its successor among the new lines
// or the name is counted afresh, and a new line before the skip line that
// contains the name becomes its skip line. The count of a name first seen is
// found by one search of the text before the next answer.
class LensLines {
 public:
  // `lines` gives the index of `text` when it is needed.
  using Lines = support::FunctionRef<const LineIndex&()>;
  LensLines(std::string_view text, Lines lines, std::string_view uri);

  std::string_view uri() const { return uri_; }

  // Follows a change, told before the text changes. False when following it
  // would cost more than building afresh (a line made of one long run and a
  // long name); this is then left broken, to be dropped.
  [[nodiscard]] bool splice(const LineSplice& splice);

  // Counts the names seen since the last answer that no change could count:
  // `text` is the document's current text, and `lines` its index.
  void settle(std::string_view text, Lines lines);

  // Before an answer, after settle: writes again the lines a change touched,
  // whose references lens now names another name or count, or that moved.
  void rewrite(std::string_view text, Lines lines);

  // After rewrite.
  void stream(CodeLensWriter& sink) const;
  std::size_t expected_size() const;

 private:
  static constexpr std::uint8_t no_choice = 0xFF;

  // Beside each line's lenses, as the answer holds them.
  struct LineEntry {
    std::uint32_t number = 0;          // the line number they were written with
    std::uint32_t end = 0;             // the UTF-16 column where they end
    std::uint32_t count = 0;           // the count of their references lens
    std::uint8_t candidates = 0;       // names the references rule tries
    std::uint8_t chosen = no_choice;   // which of them the references lens names
    bool declaration = false;          // the line holds a declaration word
    bool written = false;              // they are written for the line's text
  };

  struct Name {
    std::string text;
    std::uint32_t refs = 0;  // candidate places that name it
    NameCount count;         // for the current text, when `counted`
    bool counted = false;
    std::uint64_t leaving = 0;  // the splice that removed its skip line
    std::uint64_t moved = 0;    // the splice that gave it a skip line among its new lines
  };

  // Names are found by pieces of lines whose hash is built a byte at a
  // time, so the pieces that start at one place cost one step each.
  struct Piece {
    std::string_view text;
    std::size_t hash;
  };
  struct PieceHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const;
    std::size_t operator()(const Piece& piece) const { return piece.hash; }
  };
  struct PieceEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    bool operator()(const Piece& a, std::string_view b) const { return a.text == b; }
    bool operator()(std::string_view a, const Piece& b) const { return a == b.text; }
  };

  // The lines of `whole_lines`, the first being line `index`.
  // The lines of `whole_lines`, the first being line `index`, with their
  // names and nothing written; their first lenses go to `runs` when given.
  void add_lines(std::string_view whole_lines, std::size_t index, std::vector<Lens>* runs);
  // The candidate the references rule takes on a line now, and its count.
  std::pair<std::uint8_t, std::uint32_t> choice(std::size_t line) const;
  // Writes a line's lenses: `runs` and then its references lens.
  void write_line(std::size_t line, std::span<const Lens> runs);
  std::uint32_t acquire(std::string_view name);
  void release(std::uint32_t id);
  std::uint32_t candidate(std::size_t line, std::size_t k) const;
  // Adds `delta` to the totals of the counted names among the runs of a line.
  void count_runs(std::string_view line, int delta);
  // Calls fn(id) for every name the line contains, as often as it occurs;
  // false once `budget` lookups are spent.
  template <class Fn>
  bool for_each_contained(std::string_view line, std::size_t& budget, Fn&& fn);

  struct NoExtra {};

  std::string uri_;
  LineTable<LineEntry> table_;        // each line's lenses, each after a comma
  LineTable<NoExtra> candidate_ids_;  // each line's names, as ids
  std::vector<bool> added_declarations_;  // of the lines added since the last splice
  bool changed_ = false;                  // since the last rewrite
  // By id; a deque, so a name's text stays where it is, and the map's keys
  // can be views of it.
  std::deque<Name> names_;
  boost::unordered_flat_map<std::string_view, std::uint32_t, PieceHash, PieceEqual> ids_;
  std::vector<std::uint32_t> free_ids_;
  std::vector<std::uint32_t> uncounted_;  // ids, some perhaps counted or let go since
  // The longest name taken, in bytes: a bound for the pieces of a run to
  // look up. Kept when the name goes: pieces of ordinary runs are shorter.
  std::size_t longest_ = 0;
  std::uint64_t splices_ = 0;
  // What finding a line's lenses reuses.
  std::vector<std::string_view> candidates_;
  std::string title_;
  std::string moved_;
  CodeLensJson json_;
  bool counted_ = false;  // names were counted since the last rewrite
};

}  // namespace qosa::lsp
