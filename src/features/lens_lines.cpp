#include "features/lens_lines.h"

#include <algorithm>
#include <cstring>

#include "features/words.h"
#include "support/search.h"
#include "support/utf8.h"

namespace qosa::lsp {

namespace {

// FNV-1a, one byte at a time.
constexpr std::size_t hash_start = 0xcbf29ce484222325ull;
constexpr std::size_t hash_step(std::size_t h, char b) { return (h ^ static_cast<unsigned char>(b)) * 0x100000001b3ull; }

bool is_continuation(char b) { return support::is_utf8_continuation(static_cast<unsigned char>(b)); }

// The runs of a line equal to `name`.
std::uint32_t whole_words(std::string_view line, std::string_view name) {
  std::uint32_t n = 0;
  IdentifierRuns runs(line);
  while (auto run = runs.next()) n += line.substr(run->begin, run->end - run->begin) == name;
  return n;
}

// How many names first seen are counted one search each; more are counted
// together in one pass over the text. Longer names are always counted in the
// pass, whose time does not depend on how they repeat.
constexpr std::size_t names_searched_alone = 8;
constexpr std::size_t longest_searched_alone = 16;

}  // namespace

std::size_t LensLines::PieceHash::operator()(std::string_view text) const {
  std::size_t h = hash_start;
  for (const char b : text) h = hash_step(h, b);
  return h;
}

LensLines::LensLines(std::string_view text, Lines lines, std::string_view uri) : uri_(uri) {
  // The rules and names of every line first, their first lenses kept aside;
  // then the names are counted; then each line's lenses are written, in line
  // order, so the answer is the arena as it lies.
  const std::size_t count = count_lines(text);
  // Lenses of real documents take about one and a half times the text.
  table_.reserve(count, 2 * text.size());
  candidate_ids_.reserve(count, 4 * count);
  added_declarations_.reserve(count);
  std::vector<Lens> runs;
  runs.reserve(count / 4);
  add_lines(text, 0, &runs);
  table_.splice(0, 0);
  candidate_ids_.splice(0, 0);
  added_declarations_.clear();
  settle(text, lines);
  counted_ = false;
  for (std::size_t next = 0, line = 0; line < table_.size(); ++line) {
    if (table_.extra(line).written) continue;
    const std::size_t first = next;
    while (next < runs.size() && runs[next].range.start.line == line) ++next;
    write_line(line, std::span<const Lens>(runs.data() + first, next - first));
  }
}

void LensLines::add_lines(std::string_view whole_lines, std::size_t index, std::vector<Lens>* runs) {
  std::string& ids = candidate_ids_.arena();
  LineCursor lines(whole_lines);
  for (; const auto line = lines.next(); ++index) {
    candidates_.clear();
    const LineLenses found = lens_rules(line->content, candidates_);
    const auto number = static_cast<std::uint32_t>(index);
    if (runs) {
      for (std::uint8_t i = 0; i < found.run_count; ++i) runs->push_back(found.lens(i, number));
    }
    const std::size_t from = ids.size();
    std::uint8_t named = 0;
    for (const std::string_view name : candidates_) {
      // A name that is no identifier counts 0 whatever the text.
      if (!is_identifier_name(name)) continue;
      const std::uint32_t id = acquire(name);
      ids.append(reinterpret_cast<const char*>(&id), sizeof id);
      ++named;
    }
    candidate_ids_.add(from, {});
    LineEntry entry;
    entry.number = number;
    entry.end = found.end;
    entry.candidates = named;
    entry.declaration = found.declaration;
    // A line with no lens at all is written as it is.
    entry.written = found.run_count == 0 && named == 0;
    table_.add(table_.arena().size(), entry);
    added_declarations_.push_back(found.declaration);
  }
}

std::uint32_t LensLines::acquire(std::string_view name) {
  if (const auto it = ids_.find(name); it != ids_.end()) {
    ++names_[it->second].refs;
    return it->second;
  }
  std::uint32_t id;
  if (free_ids_.empty()) {
    id = static_cast<std::uint32_t>(names_.size());
    names_.emplace_back();
  } else {
    id = free_ids_.back();
    free_ids_.pop_back();
  }
  Name& n = names_[id];
  n.text = name;
  n.refs = 1;
  ids_.emplace(n.text, id);
  longest_ = std::max(longest_, name.size());
  uncounted_.push_back(id);
  return id;
}

void LensLines::release(std::uint32_t id) {
  Name& n = names_[id];
  if (--n.refs > 0) return;
  ids_.erase(std::string_view(n.text));
  n = Name();
  free_ids_.push_back(id);
}

std::uint32_t LensLines::candidate(std::size_t line, std::size_t k) const {
  std::uint32_t id;
  std::memcpy(&id, candidate_ids_.bytes(line).data() + sizeof id * k, sizeof id);
  return id;
}

std::pair<std::uint8_t, std::uint32_t> LensLines::choice(std::size_t line) const {
  // The first name that is used anywhere; none, no lens.
  const std::uint8_t candidates = table_.extra(line).candidates;
  for (std::uint8_t k = 0; k < candidates; ++k) {
    const std::uint32_t count = names_[candidate(line, k)].count.count();
    if (count > 0) return {k, count};
  }
  return {no_choice, 0};
}

void LensLines::write_line(std::size_t line, std::span<const Lens> runs) {
  std::string& arena = table_.arena();
  const std::size_t from = arena.size();
  const auto number = static_cast<std::uint32_t>(line);
  for (const Lens& lens : runs) json_.write(arena, code_lens_of(lens, uri_, title_), true);
  LineEntry entry = table_.extra(line);
  const auto [chosen, count] = choice(line);
  if (chosen != no_choice) {
    const Lens lens{{{number, 0}, {number, entry.end}}, LensKind::references, names_[candidate(line, chosen)].text,
                    count};
    json_.write(arena, code_lens_of(lens, uri_, title_), true);
  }
  entry.number = number;
  entry.chosen = chosen;
  entry.count = count;
  entry.written = true;
  table_.replace(line, from, entry);
}

void LensLines::count_runs(std::string_view line, int delta) {
  IdentifierRuns runs(line);
  while (auto run = runs.next()) {
    const auto it = ids_.find(line.substr(run->begin, run->end - run->begin));
    if (it == ids_.end()) continue;
    Name& n = names_[it->second];
    if (n.counted) n.count.total += static_cast<std::uint32_t>(delta);
  }
}

// A name made of identifier characters stands inside one run wherever it
// occurs, so the pieces of the runs that start and end on characters, no
// longer than the longest name, are all the places to look.
template <class Fn>
bool LensLines::for_each_contained(std::string_view line, std::size_t& budget, Fn&& fn) {
  if (ids_.empty()) return true;
  const std::size_t longest = longest_;
  IdentifierRuns runs(line);
  while (auto run = runs.next()) {
    for (std::size_t start = run->begin; start < run->end; ++start) {
      if (is_continuation(line[start])) continue;
      const std::size_t stop = std::min(run->end, start + longest);
      std::size_t h = hash_start;
      for (std::size_t end = start; end < stop; ++end) {
        h = hash_step(h, line[end]);
        if (end + 1 < run->end && is_continuation(line[end + 1])) continue;
        if (budget == 0) return false;
        --budget;
        if (const auto it = ids_.find(Piece{line.substr(start, end + 1 - start), h}); it != ids_.end()) fn(it->second);
      }
    }
  }
  return true;
}

bool LensLines::splice(const LineSplice& splice) {
  const std::uint64_t stamp = ++splices_;
  const std::size_t old_end = splice.first + splice.removed;
  // Enough for lines of ordinary runs many times over; a long run with a
  // long name is cheaper built afresh.
  std::size_t budget = 4096 + 64 * (splice.removed_text.size() + splice.added_text.size());

  // The new lines' names are taken before the old lines' are let go, so a
  // name that an edited line keeps stays counted.
  changed_ = true;
  added_declarations_.clear();
  add_lines(splice.added_text, splice.first, nullptr);

  // The old lines' runs leave the totals, and the names whose skip line goes
  // with them must find another.
  std::vector<std::uint32_t> leaving;
  LineCursor removed(splice.removed_text);
  for (std::size_t index = splice.first; const auto line = removed.next(); ++index) {
    count_runs(line->content, -1);
    if (!table_.extra(index).declaration) continue;
    const bool followed = for_each_contained(line->content, budget, [&](std::uint32_t id) {
      Name& n = names_[id];
      if (!n.counted || n.count.skip_line != index || n.leaving == stamp) return;
      n.leaving = stamp;
      leaving.push_back(id);
    });
    if (!followed) return false;
  }

  // The new lines' runs join the totals. The first new line that contains a
  // name becomes its skip line when the old one went or came later.
  LineCursor added(splice.added_text);
  for (std::size_t k = 0; const auto line = added.next(); ++k) {
    count_runs(line->content, +1);
    if (!added_declarations_[k]) continue;
    const std::size_t index = splice.first + k;
    const bool followed = for_each_contained(line->content, budget, [&](std::uint32_t id) {
      Name& n = names_[id];
      if (!n.counted || n.moved == stamp) return;
      const std::size_t skip = n.count.skip_line;
      if (n.leaving != stamp && skip != NameCount::no_line && skip < old_end) return;
      n.count.skip_line = index;
      n.count.on_skip_line = whole_words(line->content, n.text);
      n.moved = stamp;
    });
    if (!followed) return false;
  }

  // A skip line that went with no successor among the new lines: the next
  // one lies further on, found when the name is counted afresh.
  for (const std::uint32_t id : leaving) {
    Name& n = names_[id];
    if (n.moved == stamp) continue;
    n.counted = false;
    uncounted_.push_back(id);
  }
  // Later skip lines move with their lines.
  const auto shift = static_cast<std::ptrdiff_t>(splice.added) - static_cast<std::ptrdiff_t>(splice.removed);
  if (shift != 0) {
    for (Name& n : names_) {
      std::size_t& skip = n.count.skip_line;
      if (n.counted && n.moved != stamp && skip != NameCount::no_line && skip >= old_end) {
        skip = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(skip) + shift);
      }
    }
  }

  for (std::size_t index = splice.first; index < old_end; ++index) {
    for (std::size_t k = 0; k < table_.extra(index).candidates; ++k) release(candidate(index, k));
  }
  table_.splice(splice.first, splice.removed);
  candidate_ids_.splice(splice.first, splice.removed);
  return true;
}

void LensLines::rewrite(std::string_view text, Lines lines) {
  if (!changed_ && !counted_) return;
  changed_ = false;
  counted_ = false;
  // Lines whose references lens is the same and that did not move stay as
  // they are; those that moved only are renumbered.
  const LineIndex* index = nullptr;
  std::vector<Lens> runs;
  for (std::size_t line = 0; line < table_.size(); ++line) {
    const LineEntry& entry = table_.extra(line);
    const auto number = static_cast<std::uint32_t>(line);
    if (entry.written && table_.bytes(line).empty() && entry.candidates == 0) continue;
    if (entry.written) {
      const auto [chosen, count] = choice(line);
      if (chosen == entry.chosen && count == entry.count) {
        if (entry.number != number) {
          LineEntry renumbered = entry;
          renumbered.number = number;
          renumber_kept_line(table_, line, entry.number, renumbered, moved_);
        }
        continue;
      }
    }
    if (!index) index = &lines();
    candidates_.clear();
    const LineLenses found = lens_rules(index->line(text, line)->content, candidates_);
    runs.clear();
    for (std::uint8_t i = 0; i < found.run_count; ++i) runs.push_back(found.lens(i, number));
    write_line(line, runs);
  }
}

void LensLines::settle(std::string_view text, Lines index) {
  std::vector<std::uint32_t> ids;
  for (const std::uint32_t id : uncounted_) {
    if (names_[id].refs > 0 && !names_[id].counted) ids.push_back(id);
  }
  uncounted_.clear();
  if (ids.empty()) return;
  counted_ = true;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

  const bool alone = ids.size() <= names_searched_alone &&
                     std::all_of(ids.begin(), ids.end(), [&](std::uint32_t id) {
                       return names_[id].text.size() <= longest_searched_alone;
                     });
  if (!alone) {
    std::vector<std::string_view> names;
    for (const std::uint32_t id : ids) names.push_back(names_[id].text);
    std::vector<std::size_t> declaration_lines;
    for (std::size_t line = 0; line < table_.size(); ++line) {
      if (table_.extra(line).declaration) declaration_lines.push_back(line);
    }
    const std::vector<NameCount> counts = count_names(text, names, declaration_lines);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      names_[ids[i]].count = counts[i];
      names_[ids[i]].counted = true;
    }
    return;
  }

  // One search each: every place the name occurs, a whole word or not, in
  // order; the first on a declaration line gives the skip line.
  const LineIndex& lines = index();
  for (const std::uint32_t id : ids) {
    Name& n = names_[id];
    const std::string_view name = n.text;
    NameCount count;
    std::size_t line = 0;
    std::size_t next_line_start = 0;  // where the line after `line` starts
    for (std::size_t at = support::find_first(text, name); at != std::string_view::npos;
         at = support::find_first(text, name, at + 1)) {
      if (at >= next_line_start) {
        line = lines.line_of(at);
        next_line_start = line + 1 < lines.starts() ? lines.start(line + 1) : text.size() + 1;
      }
      if (count.skip_line == NameCount::no_line && table_.extra(line).declaration) count.skip_line = line;
      if (!is_whole_word(text, at, name.size())) continue;
      ++count.total;
      if (line == count.skip_line) ++count.on_skip_line;
    }
    n.count = count;
    n.counted = true;
  }
}

void LensLines::stream(CodeLensWriter& sink) const {
  table_.for_each_stretch([&](std::string_view lenses) { sink.add_written(lenses); });
}

std::size_t LensLines::expected_size() const { return table_.arena_size() + 2; }

}  // namespace qosa::lsp
