#include "features/kept_lines.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qosa::lsp {

namespace {

// The "\n" of a text, 16 bytes at a time: each byte of `counts` adds up the
// breaks its lane saw, for at most 255 blocks before it is summed.
std::size_t count_breaks(std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::size_t breaks = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  while (i + 16 <= n) {
    __m128i counts = _mm_setzero_si128();
    for (int block = 0; block < 255 && i + 16 <= n; ++block, i += 16) {
      const __m128i found = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), newline);
      counts = _mm_sub_epi8(counts, found);
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    breaks += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
              static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < n; ++i) breaks += bytes[i] == '\n';
  return breaks;
}

}  // namespace

std::size_t count_lines(std::string_view whole_lines) {
  return count_breaks(whole_lines) + (!whole_lines.empty() && whole_lines.back() != '\n' ? 1 : 0);
}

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
