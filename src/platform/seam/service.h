// How the platform services give the host its turn. Every driver call and
// every Delay passes through here; this is where input is taken, frames are
// presented and an idle shell stops burning the processor.
// Every presented frame, Delay and idle wait goes to the timing trace (trace.h).
#pragma once

#include <cstdint>

// A driver call: take the input that arrived, present a due frame, and when
// the shell has only polled for a while, wait for input instead of spinning.
void ServicePoll();
// Delay(ms): the time passes, input is taken and frames are presented meanwhile.
void ServiceDelay(uint16_t ms);

// Something the user can see changed: the framebuffer or the pointer.
void NotePictureChanged();
// Only the pointer changed, not the framebuffer.
void NotePointerChanged();
// Something the shell may react to happened (input, drawing).
void NoteActivity();
// The device reported a move or a change of the buttons.
void NoteInput();
// The shell looked at the device: its position or its buttons.
void NoteLook();
// The shell's next looks are counted by a loop that waits on them: none of
// them finds the shell idle.
void NoteCountedLooks(int looks);

// Forgets the picture and idle state, for a display opened afresh.
void ServiceReset();
