#pragma once
// The process's surroundings that Qt reads as it starts.

// Readies the process's environment for Qt; call before the QApplication is created. When
// XDG_RUNTIME_DIR names no folder of ours that only we can enter (mode 0700, not a link), it is
// pointed at talwick-runtime-<uid> under $TMPDIR or /tmp, made here when missing; when something
// else already has that name, at a folder made for this process alone and removed as it exits. So Qt
// neither warns about it nor makes its own. Prints nothing; when no folder can be made the environment
// stays as it was.
void PrepareProcessEnvironment();
