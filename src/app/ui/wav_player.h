#pragma once
// The wave files of the install folder's "wav" folder. One sound at a time: a new one ends the
// one still playing. Silent on every failure: a missing file, an unreadable one, no sound device.

#include "platform/virtual_drive.h"

#include <QString>
#include <memory>
#include <optional>

class QSoundEffect;

namespace kavo {

class WavPlayer {
public:
    WavPlayer(const DriveMapper& drives, QString base_folder);
    ~WavPlayer();

    void play(const QString& file_name);
    // The host file of the last sound that was started (silently on a machine without a sound
    // device); empty when the last call found none to play.
    const QString& playing() const { return playing_; }

private:
    const DriveMapper& drives_;
    QString base_folder_;
    QString playing_;
    std::unique_ptr<QSoundEffect> effect_;  // made at the first sound that exists
    std::optional<bool> has_device_;         // asked at the first sound
};

}  // namespace kavo
