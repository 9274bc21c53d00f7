#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// A note whose store failed and that the user left anyway: its title and body wait in the working
// directory ("recovery/note-<id>.json") until the next open of that note offers them back.
struct NoteDraft {
    QString title;
    QString data; // the body as a Delta
};

QString noteRecoveryFile(const QVariant& id);
// Written whole or not at all; false when it could not be written.
bool keepNoteDraft(const QVariant& id, const NoteDraft& draft);
// The draft left for the note, if there is one that can be read.
std::optional<NoteDraft> noteDraft(const QVariant& id);
// Once the note is stored, or the user turned the draft down.
void dropNoteDraft(const QVariant& id);
