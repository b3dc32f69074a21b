#include "features/kept_lines.h"

namespace qosa::lsp {

LineSplice line_splice(std::string_view text, const LineIndex& lines, std::size_t start, std::size_t end,
                       std::string_view inserted, std::string& room) {
  // The line before the first one touched keeps its content: the byte before
  // `start` is its "\n" or lies in the first line, so no "\r" of it can join
  // a break. The line after the last one touched starts after a "\n" the
  // change keeps.
  const std::size_t first = lines.line_of(start);
  const std::size_t last = lines.line_of(end);
  const std::size_t from = lines.start(first);
  const std::size_t to = last + 1 < lines.starts() ? lines.start(last + 1) : text.size();
  room.assign(text, from, start - from);
  room += inserted;
  room.append(text, end, to - end);
  LineSplice splice;
  splice.first = first;
  splice.removed_text = text.substr(from, to - from);
  splice.removed = count_lines(splice.removed_text);
  splice.added_text = room;
  splice.added = count_lines(room);
  return splice;
}

}  // namespace qosa::lsp
