/*
 * Holds the files of deleted records in FDoomed and removes them a slice per tick of an
 * engine-loop timer, or at once when there is no loop or the caller is not in a hurry. Adding
 * waiting records writes each folder's note before anything is removed, and the notes are written
 * again once nothing waits, which deletes them. FNoteFolders keeps the folders where a note was
 * written or found, so a folder whose records are all gone still has its note removed. Finish and
 * the destructor remove whatever still waits at once.
 */
#include "shell/RecordRemoval.h"

#include "engine/EngineLoop.h"
#include "engine/FileStore.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/PartFiles.h"
#include "runtime/Exception.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/TimeSlice.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

namespace {

// The note's name in its folder: no record file's, nor a part file's, so neither the load nor
// the clean-up takes it for one.
constexpr const char* NoteFileName = "records.deleted";
// One record file's name a line.
constexpr std::string_view NoteLineEnd = "\r\n";

} // namespace

TRecordRemoval::TRecordFiles
TRecordRemoval::FilesOf(const std::string& TempFileName,
                        std::optional<std::vector<std::string>> Names) {
    const std::string folder = ExtractFilePath(TempFileName);
    TPartFileSystem* parts = PartFiles();
    // Without a listing from the caller the folder is listed now through the part file system, or
    // taken as empty when there is none.
    if (!Names) Names = parts ? parts->Names(folder) : std::vector<std::string>();
    TRecordFiles files{TempFileName + ".dat", {}};
    for (const std::string& name : *Names)
        if (IsPartFileOf(TempFileName, name)) files.PartFiles.push_back(folder + name);
    return files;
}

TRecordRemoval::TRecordRemoval() {
    if (TEngineLoop* loop = EngineLoop()) FTimer = loop->CreateTimer([this] { RemoveSome(); });
}

TRecordRemoval::~TRecordRemoval() {
    FTimer.reset();
    Finish();
}

void TRecordRemoval::Add(std::vector<TRecordFiles> Records, bool Soon) {
    // When removing at once, the notes are rewritten only if nothing else waits, since a note must
    // keep naming the records still queued.
    if (!Soon || !FTimer) {
        for (const TRecordFiles& doomed : Records)
            Remove(doomed);
        // A note that names nothing still waiting goes.
        if (FDoomed.empty()) WriteNotes();
        return;
    }
    const size_t first = FDoomed.size();
    FDoomed.insert(FDoomed.end(), std::make_move_iterator(Records.begin()),
                   std::make_move_iterator(Records.end()));
    // Without a note a crash would bring them back: their record files go now instead.
    if (!WriteNotes())
        for (size_t i = first; i < FDoomed.size(); ++i)
            Guarded("procedure TLocalDownloadinfo.DeleteDatFile",
                    [&] { Files().Remove(FDoomed[i].DatFile); });
    // Started only when idle, so records added during a removal do not restart the interval.
    if (!FDoomed.empty() && !FTimer->Running()) FTimer->Start(SliceInterval);
}

std::set<std::string> TRecordRemoval::Noted(const std::string& Folder) {
    std::set<std::string> noted;
    Guarded("procedure TRecordRemoval.Noted", [&] {
        const std::optional<std::string> note = Files().Read(Folder + NoteFileName);
        if (!note) return;
        // Remembering the folder lets a later WriteNotes with nothing waiting there delete this
        // note.
        FNoteFolders[LowerCase(Folder)] = Folder;
        size_t start = 0;
        while (start < note->size()) {
            // find gives npos after the last line end, and min clamps it, so a last line without
            // "\r\n" is still read: "a.dat\r\nb.dat" yields "a.dat" then "b.dat".
            const size_t end = std::min(note->find(NoteLineEnd, start), note->size());
            const std::string name = Trim(std::string_view(*note).substr(start, end - start));
            // Only a name in the folder: the note cannot reach beyond it.
            if (!name.empty() && ExtractFileName(name) == name)
                noted.insert(LowerCase(Folder + name));
            start = end + NoteLineEnd.size();
        }
    });
    return noted;
}

void TRecordRemoval::Finish() {
    // Emptying FDoomed first means the WriteNotes that follows finds nothing waiting and deletes
    // every known note.
    for (const TRecordFiles& doomed : std::exchange(FDoomed, {}))
        Remove(doomed);
    WriteNotes();
}

void TRecordRemoval::Remove(const TRecordFiles& Doomed) {
    // Each kind of file is removed in its own Guarded call, so a failure on the record file still
    // lets the part files go.
    Guarded("procedure TLocalDownloadinfo.DeleteDatFile", [&] { Files().Remove(Doomed.DatFile); });
    Guarded("procedure TLocalDownloadinfo.DeletePartFiles", [&] {
        if (TPartFileSystem* parts = PartFiles())
            for (const std::string& path : Doomed.PartFiles)
                parts->Remove(path);
    });
}

void TRecordRemoval::RemoveSome() {
    WorkOneSlice(FDoomed, Remove);
    // The notes are not rewritten after each slice, only once nothing waits, so until then they
    // still name records already removed.
    if (!FDoomed.empty()) return;
    FTimer->Stop();
    WriteNotes();
}

bool TRecordRemoval::WriteNotes() {
    struct TNote {
        std::string Folder;
        std::string Text;
    };
    // By folder in lower case: one folder may be named in any letter case.
    std::map<std::string, TNote> notes;
    // Every known folder starts with empty text, so a folder where nothing waits now has its note
    // deleted.
    for (const auto& [key, folder] : FNoteFolders)
        notes[key].Folder = folder;
    for (const TRecordFiles& doomed : FDoomed) {
        const std::string folder = ExtractFilePath(doomed.DatFile);
        TNote& note = notes[LowerCase(folder)];
        note.Folder = folder;
        note.Text += ExtractFileName(doomed.DatFile) + std::string(NoteLineEnd);
    }
    bool written = true;
    for (const auto& [key, note] : notes) {
        const std::string path = note.Folder + NoteFileName;
        // Each folder is written in its own Guarded call, so one failure does not stop the others;
        // a failed write throws, which makes the result false.
        const bool done = Guarded("procedure TRecordRemoval.WriteNotes", [&] {
            if (note.Text.empty()) {
                Files().Remove(path);
                FNoteFolders.erase(key);
            } else if (Files().Write(path, note.Text)) {
                FNoteFolders[key] = note.Folder;
            } else {
                throw Exception("cannot write " + path);
            }
        });
        written = written && done;
    }
    return written;
}
