// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/move_picker.h"

#include <algorithm>

namespace kestova {

// Turns picks and cursor keys into the two ends of a move and then the start of its projection.
// The state is two optionals that are never set together: first_ while a second end is awaited,
// projectFrom_ while a projection start is. Pick moves from one to the other through MoveMade,
// which a dragged move can also call directly.
MovePicker::Next MovePicker::NextStep() const {
    if (first_) {
        return Next::SecondEnd;
    }
    return projectFrom_ ? Next::ProjectionStart : Next::FirstEnd;
}

MovePicker::Outcome MovePicker::Pick(PickedEnd end) {
    using Kind = Outcome::Kind;
    if (!first_ && projectFrom_) {
        // A refusal leaves projectFrom_ set, so the next pick can try again: after a move over
        // bars 3 and 9, bar 8 is refused and bar 9 accepted.
        if (end.bar < *projectFrom_) {
            return {Kind::BeforeMoveEnd, end, end};
        }
        projectFrom_.reset();
        return {Kind::Projection, end, end};
    }
    if (!first_) {
        first_ = end;
        return {Kind::FirstTaken, end, end};
    }
    if (first_->bar == end.bar) {
        return {Kind::SameBar, *first_, end};
    }
    // Copied out because first_ is cleared before the outcome is built.
    const PickedEnd first = *first_;
    first_.reset();
    MoveMade(std::max(first.bar, end.bar));
    return {Kind::Move, first, end};
}

void MovePicker::MoveMade(size_t laterEnd) {
    first_.reset();
    projectFrom_ = laterEnd;
}

bool MovePicker::Cancel() {
    const bool any = first_ || projectFrom_;
    first_.reset();
    projectFrom_.reset();
    return any;
}

void MovePicker::Reset() {
    first_.reset();
    projectFrom_.reset();
    cursor_.reset();
    cursorHigh_ = false;
}

void MovePicker::MoveCursor(long step, size_t first, size_t last) {
    if (!cursor_ || *cursor_ < first || *cursor_ > last) {
        cursor_ = last;  // the first press lands on the last bar, where a trader looks first
        return;
    }
    const long moved = static_cast<long>(*cursor_) + step;
    // Clamped as signed numbers: bar 2 with step -5 gives -3 and stops at `first`, where size_t
    // would wrap.
    cursor_ =
        static_cast<size_t>(std::clamp(moved, static_cast<long>(first), static_cast<long>(last)));
}

std::optional<MovePicker::Outcome> MovePicker::PickAtCursor() {
    if (!cursor_) {
        return std::nullopt;
    }
    const Outcome outcome = Pick({*cursor_, cursorHigh_});
    if (outcome.kind == Outcome::Kind::FirstTaken || outcome.kind == Outcome::Kind::Move) {
        cursorHigh_ = !cursorHigh_;  // the other end of the move is the other kind
    }
    return outcome;
}

void MovePicker::KeepCursorWithin(size_t first, size_t last) {
    if (cursor_ && (*cursor_ < first || *cursor_ > last)) {
        cursor_.reset();
    }
}

}  // namespace kestova
