/*
 * Maps three interaction flags to fixed drawing numbers; a press shrinks the button to 0.97 and
 * cancels the lift, even under the pointer.
 */
#include "PillButtonLook.h"

PillButtonLook PillButtonLook::of(bool hovering, bool pressed, bool enabled)
{
    PillButtonLook look;
    look.scale = pressed ? 0.97 : 1.0;
    look.lift = hovering && enabled && !pressed ? 1.0 : 0.0;
    look.shadowRadius = hovering ? 10 : 6;
    look.shadowOffset = hovering ? 6 : 4;
    look.opacity = enabled ? 1.0 : 0.45;
    return look;
}
