// X key symbols and the virtual-key codes they stand for. Key symbols are Xlib's
// KeySym values (an unsigned long).
#pragma once

namespace Platform::Windowing {

// 0 for a key symbol without a virtual key.
int VirtualKeyOfKeySym(unsigned long keySym);
// 0 for a virtual key without a key symbol.
unsigned long KeySymOfVirtualKey(int virtualKey);

} // namespace Platform::Windowing
