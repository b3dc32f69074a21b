// The code lenses of each line of a document, kept across changes, with the
// reference counts of the names the references rule tries kept up to date
// by what each change removed and added, so a keystroke costs what it touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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
  // `text` and `lines` are the document's current text and its index.
  void settle(std::string_view text, Lines lines);

  // Writes the lenses of the lines that moved again, with their new numbers.
  void renumber();

  // After settle and renumber.
  void stream(CodeLensWriter& sink) const;
  std::size_t expected_size() const;

 private:
  // Beside each line's bytes: its first lenses as the answer holds them,
  // then the ids of the names its references rule tries.
  struct LineEntry {
    std::uint32_t number = 0;     // the line number its lenses were written with
    std::uint32_t end = 0;        // the UTF-16 column where its lenses end
    std::uint8_t lenses = 0;      // of the first four rules
    std::uint8_t candidates = 0;  // names, after the lenses
    bool declaration = false;     // holds a declaration word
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
  void add_lines(std::string_view whole_lines, std::size_t index);
  // A line's lenses of the first four rules, and its names' ids.
  std::string_view lenses(std::size_t line) const;
  std::string_view ids(std::size_t line) const;
  std::uint32_t acquire(std::string_view name);
  void release(std::uint32_t id);
  std::uint32_t candidate(std::size_t line, std::size_t k) const;
  // Adds `delta` to the totals of the counted names among the runs of a line.
  void count_runs(std::string_view line, int delta);
  // Calls fn(id) for every name the line contains, as often as it occurs;
  // false once `budget` lookups are spent.
  template <class Fn>
  bool for_each_contained(std::string_view line, std::size_t& budget, Fn&& fn);

  std::string uri_;
  LineTable<LineEntry> table_;
  std::vector<bool> added_declarations_;  // of the lines added since the last splice
  std::size_t moved_from_ = 0;            // lines from here on may have moved
  boost::unordered_flat_map<std::string, std::uint32_t, PieceHash, PieceEqual> ids_;
  std::vector<Name> names_;               // by id
  std::vector<std::uint32_t> free_ids_;
  std::vector<std::uint32_t> uncounted_;  // ids, some perhaps counted or let go since
  std::map<std::size_t, std::uint32_t> lengths_;  // how many names have each byte length
  std::uint64_t splices_ = 0;
  // What finding a line's lenses reuses.
  std::vector<std::string_view> candidates_;
  std::string title_;
  std::string moved_;
  CodeLensJson json_;
};

}  // namespace qosa::lsp
