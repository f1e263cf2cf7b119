// SPDX-License-Identifier: MIT
#include "ui/VirtualKeys.h"

#include "race/KeyCodes.h"

#include <Qt>

// Translates by range where the codes run in step, and by a switch elsewhere. Qt numbers its
// non-character keys from 0x01000000, too large for 16 bits: a plain cast would turn Key_Left,
// 0x01000012, into 18, the result for Alt.
int16_t virtualKeyCode(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return int16_t(qtKey);  // Qt uses the same codes for these
    // Both numberings are consecutive, so the distance from F2 carries over: F1 is one below, 113
    // - 1 = 112, and F24 gives 113 + 22 = 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return int16_t(KeyCode::F2 + (qtKey - Qt::Key_F2));
    switch (qtKey) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        // Key_Enter is the keypad's key; both give the same code.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return KeyCode::Space;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return KeyCode::Left;
        case Qt::Key_Up:
            return KeyCode::Up;
        case Qt::Key_Right:
            return KeyCode::Right;
        case Qt::Key_Down:
            return KeyCode::Down;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            return 0;
    }
}
