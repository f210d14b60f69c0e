#include "Objects.h"
#include "State.h"

using namespace standin::detail;

extern "C" {

CFStringRef kAXTrustedCheckOptionPrompt =
    static_cast<CFStringRef>(standin::makeConstant(CFStringCreateWithCString(
        kCFAllocatorDefault, "AXTrustedCheckOptionPrompt", kCFStringEncodingUTF8)));

Boolean AXIsProcessTrusted(void) {
    const bool trusted = application("AXIsProcessTrusted").isProcessTrusted();
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.lastTrusted = trusted;
    return trusted;
}

// With the prompt option the model is asked to prompt, and the answer is the state last seen:
// the grant arrives later, asynchronously, so the call itself cannot observe it.
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options) {
    const CFTypeRef prompt =
        options ? CFDictionaryGetValue(options, kAXTrustedCheckOptionPrompt) : nullptr;
    if (!prompt || CFGetTypeID(prompt) != CFBooleanGetTypeID() ||
        !CFBooleanGetValue(static_cast<CFBooleanRef>(prompt)))
        return AXIsProcessTrusted();
    application("AXIsProcessTrustedWithOptions").promptForTrust();
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastTrusted;
}

} // extern "C"
