// The payload archive's life: loading and indexing at start, releasing at the end.
#include "engine/AttachFiles.h"
#include "engine/CodePage1252.h"
#include "engine/PayloadFormat.h"
#include "util/InstUtils.h"

#include <windows.h>

#include <process.h>

#include <cstdlib>
#include <initializer_list>

TAttachedFiles* AttachedFiles = nullptr;

namespace {

// A resource of type "FILES" of this executable: read only, part of the loaded image, never
// copied and never released. Bytes is null when the resource is missing or cannot be read.
struct TFilesResource {
    bool Found = false;
    const std::uint8_t* Bytes = nullptr;
    std::size_t Count = 0;
};
TFilesResource FilesResource(const wchar_t* name) {
    TFilesResource r;
    HRSRC resource = FindResourceW(nullptr, name, L"FILES");
    if (!resource) return r;
    r.Found = true;
    r.Count = SizeofResource(nullptr, resource);
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (r.Count != 0) r.Bytes = static_cast<const std::uint8_t*>(bytes);
    return r;
}

// The payload stream of this executable.
const std::uint8_t* PayloadResource(std::size_t& count) {
    const TFilesResource stream = FilesResource(L"FILES");
    if (!stream.Found)
        throw EPayloadDamaged(Payload::DamagedMessage("it carries no product files"));
    if (!stream.Bytes)
        throw EPayloadDamaged(Payload::DamagedMessage("its product files cannot be read"));
    count = stream.Count;
    return stream.Bytes;
}

} // namespace

struct TBackgroundLoad {
    static unsigned __stdcall Run(void* archive) {
        auto* self = static_cast<TAttachedFiles*>(archive);
        try {
            self->Verify();
        } catch (...) {
            self->VerifyError = std::current_exception();
        }
        SetEvent(self->VerifiedEvent);
        if (self->VerifyError) {
            self->LoadError = self->VerifyError;
            return 0;
        }
        if (self->InflateGate) WaitForSingleObject(self->InflateGate, INFINITE);
        try {
            self->Load(self->Compressed, self->CompressedCount);
        } catch (...) {
            self->LoadError = std::current_exception();
        }
        return 0;
    }
};

TAttachedFiles::TAttachedFiles() {
    std::size_t count = 0;
    Compressed = PayloadResource(count);
    CompressedCount = count;
    const TFilesResource fingerprint = FilesResource(L"CHECKSUM");
    Fingerprint = fingerprint.Bytes;
    FingerprintCount = fingerprint.Count;
    FingerprintRequired = true;
    Verify();
    Load(Compressed, CompressedCount);
}

TAttachedFiles::TAttachedFiles(TInBackground how) {
    std::size_t count = 0;
    const std::uint8_t* bytes = PayloadResource(count);
    // Checked by the helper; a missing one is a fingerprint that does not match.
    const TFilesResource fingerprint = FilesResource(L"CHECKSUM");
    Fingerprint = fingerprint.Bytes;
    FingerprintCount = fingerprint.Count;
    FingerprintRequired = true;
    StartLoading(bytes, count, how);
}

TAttachedFiles::TAttachedFiles(const std::uint8_t* compressed, std::size_t count,
                               TInBackground how) {
    StartLoading(compressed, count, how);
}

void TAttachedFiles::StartLoading(const std::uint8_t* compressed, std::size_t count,
                                  TInBackground how) {
    Compressed = compressed;
    CompressedCount = count;
    // _beginthreadex, not CreateThread: the load uses the C runtime. A helper that cannot be
    // started (or no event for it) leaves both steps to the caller's thread; a gate that
    // cannot be made holds nothing.
    VerifiedEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (how.HoldInflate) InflateGate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const std::uintptr_t h =
        VerifiedEvent ? _beginthreadex(nullptr, 0, TBackgroundLoad::Run, this, 0, nullptr) : 0;
    if (h) {
        Loader = reinterpret_cast<void*>(h);
        return;
    }
    Verify();
    Load(compressed, count);
}

void TAttachedFiles::ReleaseInflate() {
    if (InflateGate) SetEvent(InflateGate);
}

bool TAttachedFiles::LoadEnded() const {
    // A wait that fails says nothing about the load: WaitLoaded is left to report it.
    return !Loader || WaitForSingleObject(Loader, 0) != WAIT_TIMEOUT;
}

void TAttachedFiles::Verify() {
    // A caller's own stream (tests, tools) comes without a fingerprint.
    if (!FingerprintRequired) return;
    Payload::CheckChecksum(Compressed, CompressedCount, Fingerprint, FingerprintCount);
}

void TAttachedFiles::WaitVerified() {
    if (VerifiedEvent) WaitForSingleObject(VerifiedEvent, INFINITE);
    if (VerifyError) std::rethrow_exception(VerifyError);
}

void TAttachedFiles::WaitLoaded() {
    ReleaseInflate();
    if (Loader) {
        WaitForSingleObject(Loader, INFINITE);
        CloseHandle(Loader);
        Loader = nullptr;
    }
    if (LoadError) std::rethrow_exception(LoadError);
}

TAttachedFiles::TAttachedFiles(const std::uint8_t* compressed, std::size_t count) {
    Load(compressed, count);
}

void TAttachedFiles::Load(const std::uint8_t* compressed, std::size_t count) {
    // Five times the compressed size covers a normal product in one inflate call.
    const std::size_t estimate =
        count > Payload::MaxInflatedSize / 5 ? Payload::MaxInflatedSize : count * 5;
    std::int32_t size = 0;
    Payload::TBlock block = Payload::Inflate(compressed, count, estimate, size);
    Files = Payload::ParseIndex(block.get(), size);
    // The names are checked and compared case aside in the payload's own code page; inside the
    // setup they are UTF-8 like every other text.
    for (const auto& file : Files)
        file->Name = Cp1252ToUtf8(file->Name);
    Data = block.release();
    DataSize = size;
}

TAttachedFiles::~TAttachedFiles() {
    ReleaseInflate();
    if (Loader) {
        WaitForSingleObject(Loader, INFINITE);
        CloseHandle(Loader);
        Loader = nullptr;
    }
    for (void** event : {&VerifiedEvent, &InflateGate}) {
        if (*event) CloseHandle(*event);
        *event = nullptr;
    }
    PublicFiles.clear();
    for (auto& queue : Queues)
        queue.clear();
    std::free(Data);
    Data = nullptr;
    DataSize = 0;
    Files.clear();
    DeleteTempFiles();
}
