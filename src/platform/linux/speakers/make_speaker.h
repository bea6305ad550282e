// The speaker the host setting TEMPORIA_SPEAKER asks for (see platform/speaker_setting.h).
#pragma once

#include <memory>
#include <ostream>

#include "platform/speaker.h"
#include "sound/tone_timeline.h"

namespace temporia {

// setting is the variable's value, or nullptr when it is not set. A value that names no setting,
// or a WAV file that cannot be created, is reported on warnings in one line, and the program goes
// on with auto or with silence; the speaker never keeps the program from starting.
std::unique_ptr<Speaker> MakeSpeaker(const char* setting, std::ostream& warnings,
                                     MonotonicNow now = SteadyNow);

}  // namespace temporia
