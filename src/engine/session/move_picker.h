// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>

#include "session/session.h"

// The steps of picking a move by hand on a history's bars, as the price view takes them from
// clicks and keys: the move's first end, its second, then the price it is projected from; and
// the keyboard's cursor bar.
namespace kestova {

class MovePicker {
public:
    // What the next pick does.
    enum class Next { FirstEnd, SecondEnd, ProjectionStart };

    // What a pick came to.
    struct Outcome {
        enum class Kind {
            FirstTaken,     // the first end is kept, the second is awaited
            Move,           // both ends: `first` and `second` make the move
            Projection,     // `first` is the price the move is projected from
            SameBar,        // refused: the second end on the first end's bar
            BeforeMoveEnd,  // refused: a projection's start before the move's later end
        };
        Kind kind = Kind::FirstTaken;
        PickedEnd first;
        PickedEnd second;
    };

    Next NextStep() const;
    // The first end, while the second is awaited.
    const std::optional<PickedEnd>& FirstEnd() const { return first_; }

    // A bar's low or high picked, by a click or by Enter on the cursor; bars count among the
    // history's bars.
    Outcome Pick(PickedEnd end);
    // A move was made (picked here, or dragged): the next pick is the price it is projected
    // from, at or after `laterEnd`, the bar of the move's later end.
    void MoveMade(size_t laterEnd);
    // Esc: a half-made pick or an awaited projection start is passed by. False when there was
    // neither.
    bool Cancel();
    // A new history: nothing is half made, no cursor.
    void Reset();

    // The keyboard's cursor: a bar among the history's `bars`, at its high or its low.
    const std::optional<size_t>& Cursor() const { return cursor_; }
    bool CursorHigh() const { return cursorHigh_; }
    // Moves the cursor by `step` bars within [first, last]; the first move lands on `last`.
    void MoveCursor(long step, size_t first, size_t last);
    void ChooseCursorEnd(bool high) { cursorHigh_ = high; }
    // Picks the cursor's end; the end after it is the other kind (a high after a low).
    std::optional<Outcome> PickAtCursor();
    // The cursor leaves where it stood outside [first, last].
    void KeepCursorWithin(size_t first, size_t last);
    void ClearCursor() { cursor_.reset(); }

private:
    std::optional<PickedEnd> first_;
    std::optional<size_t> projectFrom_;  // a projection's start is awaited, at or after this bar
    std::optional<size_t> cursor_;
    bool cursorHigh_ = false;
};

}  // namespace kestova
