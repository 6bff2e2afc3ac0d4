/*
 * Numbers the unknowns so that coupled ones get places close together. envelopeOrder takes the
 * connected parts of the graph one by one: peripheralStart finds a start at the edge of a part by
 * trial searches, and breadthFirst lists the part from there. The lists are joined, reversed and
 * turned into places.
 */
#include "frame/unknown_ordering.h"

#include <algorithm>

namespace stabcrit::frame {
namespace {

// The unknowns reached from `start`, breadth first, each level's neighbours
// by rising degree; the last level's size says how far it reaches.
std::vector<int> breadthFirst(const std::vector<std::set<int>>& neighbours, int start, std::vector<bool>& seen,
                              int& depth) {
  // order is the result and the queue at once, walked by index because push_back may move its
  // elements. Marks in seen are left for the caller.
  std::vector<int> order{start};
  std::vector<int> level(neighbours.size(), 0);
  seen[static_cast<std::size_t>(start)] = true;
  depth = 0;
  for (std::size_t next = 0; next < order.size(); ++next) {
    const int node = order[next];
    std::vector<int> fresh;
    for (int other : neighbours[static_cast<std::size_t>(node)])
      if (!seen[static_cast<std::size_t>(other)]) fresh.push_back(other);
    std::sort(fresh.begin(), fresh.end(), [&](int a, int b) {
      return neighbours[static_cast<std::size_t>(a)].size() < neighbours[static_cast<std::size_t>(b)].size();
    });
    for (int other : fresh) {
      seen[static_cast<std::size_t>(other)] = true;
      level[static_cast<std::size_t>(other)] = level[static_cast<std::size_t>(node)] + 1;
      depth = std::max(depth, level[static_cast<std::size_t>(other)]);
      order.push_back(other);
    }
  }
  return order;
}

// A start far from the rest: from the unknown of least degree, go to the
// farthest one found while that takes the search deeper.
int peripheralStart(const std::vector<std::set<int>>& neighbours, int first) {
  // On the path 0-1-2-3 from 1, the first search reaches depth 2 and ends at 3, the second reaches
  // depth 3 and ends at 0, and the third gains nothing, so 0 is returned.
  int start = first, depth = -1;
  for (int round = 0; round < 4; ++round) {
    // Fresh marks each round: a trial search must not count as placing.
    std::vector<bool> seen(neighbours.size(), false);
    int reached = 0;
    const std::vector<int> order = breadthFirst(neighbours, start, seen, reached);
    if (reached <= depth) break;
    depth = reached;
    start = order.back();
  }
  return start;
}

}  // namespace

std::vector<int> envelopeOrder(const std::vector<std::set<int>>& neighbours) {
  const std::size_t n = neighbours.size();
  std::vector<int> byDegree(n);
  for (std::size_t i = 0; i < n; ++i) byDegree[i] = static_cast<int>(i);
  std::stable_sort(byDegree.begin(), byDegree.end(), [&](int a, int b) {
    return neighbours[static_cast<std::size_t>(a)].size() < neighbours[static_cast<std::size_t>(b)].size();
  });
  std::vector<bool> placed(n, false);
  std::vector<int> order;
  for (int candidate : byDegree) {
    if (placed[static_cast<std::size_t>(candidate)]) continue;
    int depth = 0;
    const int start = peripheralStart(neighbours, candidate);
    const std::vector<int> part = breadthFirst(neighbours, start, placed, depth);
    order.insert(order.end(), part.begin(), part.end());
  }
  std::reverse(order.begin(), order.end());
  std::vector<int> position(n);
  // Inverts the list: order {2, 0, 1} gives position {1, 2, 0}.
  for (std::size_t k = 0; k < n; ++k) position[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
  return position;
}

}  // namespace stabcrit::frame
