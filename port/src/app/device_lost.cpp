/*
 * Words the loss of the graphics device, then reports it on standard error and, unless that is
 * switched off, in a message box.
 */
#include "port/src/app/device_lost.h"

#include <cstdio>
#include <cstring>

#include "platform/base/env_switches.h"
#include "port/src/system/message_box.h"

std::string device_lost_text(const char* words, bool starts_again) {
    std::string text = "talvor_qz: the graphics device stopped working while the game ran (";
    // Null and empty both count as no reason given, so the brackets are never left empty.
    text += words != nullptr && *words != '\0' ? words : "the graphics library gave no reason";
    text += "): a fault of the graphics driver or of the GPU, not of this program. The game ended as a close ends "
            "it: the settings were saved, and so was the replay of a match being recorded; the memory card keeps "
            "what the game last saved on it. ";
    // A relaunch asked for before the loss still starts its new copy.
    text += starts_again ? "The program starts the game again by itself now" : "Start the game again";
    text += "; if this happens again, update the graphics driver.";
    return text;
}

bool say_device_lost(const char* title, const char* words, bool starts_again, int exit_code) {
    const std::string text = device_lost_text(words, starts_again);
    std::fprintf(stderr, "%s\n", text.c_str());
    // Standard error has the text by now, so it is told even without a box. True here means that
    // no display was lost, as no box was shown.
    if (platform::env_switch_not_zero(platform::EnvSwitch::NoMessageBox)) return true;
    return message_box_show_error(title, text.c_str(), nullptr, exit_code);
}
