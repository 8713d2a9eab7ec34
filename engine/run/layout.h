#pragma once
// Layout: where the fast forms of a run put a row's code, decided once for the
// Program (engine/run/program.h) and the emitter's plan (engine/emit/emit_plan.h).
//
//   usual_successor  the other row that most of a row's weight leads to by a
//                    consuming step: the row placed right after it, so that the
//                    usual step falls through (note [successor follows])
//   placement        rows in runs of usual successors, from row 0 on
//   stay_choice      which of a row's ways back to itself becomes its stay loop
//
// The weight of a way is what each form knows of how often it is taken: the
// Program counts the codes of each class; the emitter counts the profile's steps,
// and codes where it has no profile.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tabparse::detail::layout {

// One way out of a row: the row it leads to by a consuming step, and its weight.
struct Lead {
  std::size_t next;
  std::uint64_t weight;
};

// The row other than `row` that the leads give most weight, the lower one on a
// tie; `none` when every lead comes back to `row` (or there is none). `votes` is
// scratch space of one entry per row, all zero, and left so.
std::size_t usual_successor(std::size_t row, std::span<const Lead> leads, std::vector<std::uint64_t>& votes,
                            std::size_t none);

// place[row] for every row of `usual` (usual[row] its usual successor, or
// usual.size() for none): row 0's run first, each row followed by its usual
// successor until that one is placed; the lowest row not yet placed starts the
// next run. Rows for which `skip` holds are left out: place[row] is usual.size().
std::vector<std::size_t> placement(std::span<const std::size_t> usual, const std::vector<bool>& skip = {});

// A way that consumes and comes back to the row: its weight, and its codes.
struct StayWay {
  std::uint64_t weight;
  std::size_t codes;
};

// The index of the way that becomes the row's stay loop: the heaviest, then the
// widest, the first on a tie; ways.size() when there is none.
std::size_t stay_choice(std::span<const StayWay> ways);

}  // namespace tabparse::detail::layout
