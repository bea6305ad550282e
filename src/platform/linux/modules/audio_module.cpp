/*
 * Exports an unmangled C entry point that creates a speaker its caller must delete.
 */
#include "platform/linux/modules/audio_device_speaker.h"
#include "platform/linux/modules/module_entries.h"

extern "C" __attribute__((visibility("default"))) temporia::Speaker* TemporiaOpenAudioDevice(
    const temporia::MonotonicNow& now) {
  return new temporia::AudioDeviceSpeaker(now);
}
