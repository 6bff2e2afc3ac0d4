#pragma once
// An order of the unknowns that keeps the stiffness matrix's envelope narrow
// (reverse Cuthill-McKee on the graph of the unknowns that share a bar): a
// frame of n storeys then factors in time near linear in n.
#include <set>
#include <vector>

namespace stabcrit::frame {

// neighbours[i]: the unknowns coupled to i. Gives position[i], the place of
// unknown i in the new order.
std::vector<int> envelopeOrder(const std::vector<std::set<int>>& neighbours);

}  // namespace stabcrit::frame
