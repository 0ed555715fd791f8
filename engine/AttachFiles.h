// The payload archive: every file of the product, inflated once from the executable's "FILES"
// resource into one block that stays for the whole run, with its index, the six install queues
// and the list of shared files.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/Errors.h"

// One entry of the index; owned by the index and never changed after construction.
struct TAttachedFile {
    std::string Name;
    std::int32_t Size = 0;
    double Date = 0;
    std::int32_t DataOffset = 0;
};

// One queued copy.
struct TFileToInstall {
    const TAttachedFile* AttachedFile = nullptr; // not owned
    std::string TargetPath;
    bool LogEnabled = true;
};

// A payload that cannot be trusted: the setup stops before the wizard with one message.
class EPayloadDamaged : public EError {
  public:
    using EError::EError;
};

inline constexpr int QueueCount = 6;

// Asks the archive to inflate and index on a helper thread of its own; WaitLoaded joins it.
// HoldInflate: the helper checks the fingerprint at once but inflates only once ReleaseInflate
// is called (WaitLoaded and the destructor release it too, so a hold never waits forever).
struct TInBackground {
    bool HoldInflate = false;
};
inline constexpr TInBackground InBackground{};
inline constexpr TInBackground InBackgroundHeld{true};

class TAttachedFiles {
  public:
    // Opens the resource "FILES" of type "FILES" of this executable.
    TAttachedFiles();
    // The same, on a helper thread while the caller goes on (start-up builds the wizard's
    // windows meanwhile): first the stream is held against the fingerprint the build stored
    // beside it (WaitVerified), then it inflates and is indexed (WaitLoaded). Nothing of the
    // payload may be read before WaitLoaded has returned.
    explicit TAttachedFiles(TInBackground how);
    // From a zlib stream held by the caller (tests, tools); only the inflated copy is kept.
    TAttachedFiles(const std::uint8_t* compressed, std::size_t count);
    // The same on a helper thread; the stream must stay until WaitLoaded has returned.
    TAttachedFiles(const std::uint8_t* compressed, std::size_t count, TInBackground how);
    // Waits for a load still under way (its payload is never released under it).
    ~TAttachedFiles();
    TAttachedFiles(const TAttachedFiles&) = delete;
    TAttachedFiles& operator=(const TAttachedFiles&) = delete;

    // Joins a load on the helper thread and raises what it raised (EPayloadDamaged, out of
    // memory), at every call. Returns at once for an archive loaded by its constructor.
    void WaitLoaded();
    // Lets a held inflate begin; does nothing otherwise, and again.
    void ReleaseInflate();
    // Whether WaitLoaded would return at once: the load on the helper thread has ended (or
    // there was none). Never waits.
    bool LoadEnded() const;
    // Waits until the stream has been held against its fingerprint, not for the inflate; raises
    // EPayloadDamaged, at every call, when they differ. An archive made from a caller's stream
    // has no fingerprint and passes at once (WaitLoaded still says whether it inflates).
    void WaitVerified();

    // Writes one entry (looked up by name when entry is null) to target; asks Abort/Retry/Ignore
    // when it cannot. False only when the user chose Abort.
    bool ExtractFile(const TAttachedFile* entry, const std::string& name,
                     const std::string& target);
    // The same for the entry named name, into a temporary file that this call creates
    // (CREATE_NEW, under the first number free for it), so that no file or link already in the
    // temporary folder is ever written through; target receives its name.
    bool ExtractToNewTempFile(const std::string& name, std::string& target);

    bool QueueFiles(const std::string& pattern, const std::string& target, std::uint8_t queue,
                    std::uint8_t policy);
    void ClearQueue(std::uint8_t queue);
    std::int32_t TotalSize() const;
    // Disk space of a pattern list on the drive of destDir, each entry rounded to clusters.
    std::int32_t ComponentSize(const std::string& patterns, const std::string& destDir) const;
    // The bytes of the entries a pattern list selects, wherever they are copied to; counted in
    // 64 bits, since a product may pass the 2 GiB a signed 32-bit sum holds.
    std::int64_t EntriesSize(const std::string& patterns) const;

    std::uint8_t* Data = nullptr; // owned
    std::int32_t DataSize = 0;
    std::vector<std::unique_ptr<TAttachedFile>> Files;
    std::array<std::vector<std::unique_ptr<TFileToInstall>>, QueueCount> Queues;
    std::vector<std::string> PublicFiles;
    bool ForceOverwrite = false;

  private:
    // Where files listed in "Update.log" go, asked of the shell at the first queueing.
    std::string PublicPrefixText;
    bool PublicPrefixKnown = false;
    void Load(const std::uint8_t* compressed, std::size_t count);
    void StartLoading(const std::uint8_t* compressed, std::size_t count, TInBackground how);
    void Verify();
    friend struct TBackgroundLoad; // the helper thread's body

    // The folder of the last file written: it exists (ExtractFile runs on one thread at a time).
    std::string KnownFolder;
    // The load on the helper thread: its stream and fingerprint (none for a caller's stream),
    // its thread (a Win32 handle), the event it sets once the fingerprint is checked, and the
    // errors of the two steps (each written before the thread signals or ends).
    const std::uint8_t* Compressed = nullptr;
    std::size_t CompressedCount = 0;
    const std::uint8_t* Fingerprint = nullptr;
    std::size_t FingerprintCount = 0;
    bool FingerprintRequired = false;
    void* Loader = nullptr;
    void* VerifiedEvent = nullptr;
    void* InflateGate = nullptr; // set: the helper may inflate (null: it need not wait)
    std::exception_ptr VerifyError;
    std::exception_ptr LoadError;
    // Runs attempt (0 or the Windows error that stopped it) until it succeeds or the user's
    // answer to Abort/Retry/Ignore ends it; logs the written target.
    bool WriteOrAsk(const std::string& target, const std::function<unsigned long()>& attempt);
    bool QueueFile(const TAttachedFile& file, const std::string& target, std::uint8_t queue,
                   std::uint8_t requestedPolicy, std::uint8_t policy,
                   const std::string& publicPrefix);
};

extern TAttachedFiles* AttachedFiles;
// While set, the target argument of queueing is the complete path of the file to write.
extern bool TargetIsFullPath;
