/*
 * Looks a sound up in the "wav" folder under the base folder and plays it through a single effect
 * object, kept from one call to the next so that stopping it ends the previous sound.
 */
#include "app/ui/wav_player.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace kavo {

WavPlayer::WavPlayer(const DriveMapper& drives, QString base_folder)
    : drives_(drives), base_folder_(std::move(base_folder)) {}

WavPlayer::~WavPlayer() = default;

void WavPlayer::play(const QString& file_name) {
    if (effect_) effect_->stop();
    // Cleared ahead of the early returns, so that playing() is empty after a call that finds no
    // file.
    playing_.clear();
    if (file_name.trimmed().isEmpty()) return;
    Result<QString> host = drives_.host_path(base_folder_ + QStringLiteral("\\wav\\") + file_name);
    if (!host || !QFileInfo(*host).isFile()) return;
    playing_ = *host;
    // Without a sound device an effect only complains at every sound.
    if (!has_device_) has_device_ = !QMediaDevices::audioOutputs().isEmpty();
    if (!*has_device_) return;
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(*host));
    effect_->play();
}

}  // namespace kavo
