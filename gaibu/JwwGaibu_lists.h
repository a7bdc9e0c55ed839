// How the model's lists grow, and the append of a new entity record. Internal to the
// library: not installed.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "gaibu/JwwGaibu.h"

namespace JwwGaibu {

// Asks for big pages under a large list before it is first touched: a million entities are
// tens of megabytes, and faulting them in page by page costs more than filling them.
void AdviseLarge(void* data, std::size_t bytes);

// Gives the list room for n entries at least, without changing its length.
template <class List>
void ReserveList(List& list, std::size_t n) {
  if (list.capacity() >= n) return;
  if constexpr (requires { list.data(); }) {
    // The hint must come before the elements move in, so the new storage is taken
    // empty and filled after.
    List bigger;
    bigger.reserve(n);
    AdviseLarge(bigger.data(), n * sizeof(*bigger.data()));
    bigger.insert(bigger.end(), std::make_move_iterator(list.begin()),
                  std::make_move_iterator(list.end()));
    list.swap(bigger);
  } else {
    list.reserve(n);
  }
}

// The growth rule of every list: when the new count c has c mod 1000 = 1, the length
// becomes c + 999 (new slots zero-filled). Capacity grows geometrically underneath, so
// appends stay amortised O(1).
// A list released by DataFree keeps its count; it is given back its full block length so
// that an append after DataFree never writes past the end.
template <class List>
void GrowList(List& list, int count) {
  if (count % 1000 != 1 && list.size() >= static_cast<std::size_t>(count)) return;
  const std::size_t len = (static_cast<std::size_t>(count) + 999) / 1000 * 1000;
  if (list.capacity() < len) ReserveList(list, std::max(len, list.capacity() * 2));
  list.resize(len);
}

template <class T>
T& TJGdata::AppendEnt(int yn, std::vector<T>& list, int& count) {
  SetEntNo(yn, count);
  ++count;
  GrowList(list, count);
  T& e = list[static_cast<std::size_t>(count - 1)];
  SetEntAttr(e.att);
  return e;
}

}  // namespace JwwGaibu
