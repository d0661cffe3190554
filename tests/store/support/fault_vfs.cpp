/*
 * Puts a thin layer between SQLite and its default VFS, so a test can make the disk look full
 * under an open connection. Open has the base VFS open the real file and keeps it inside a
 * FaultFile; the I/O methods then pass their calls on to it, and Write and Sync look at the knobs
 * first. FaultVfs fills in the tables these functions rely on, so it has to run before a
 * connection names the VFS. The knobs are shared by the whole process and act on every file opened
 * this way.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace store_test {
namespace {

FaultKnobs knobs;
sqlite3_vfs* base = nullptr;
sqlite3_vfs faultVfs;
sqlite3_io_methods faultMethods;

// The file as the base VFS opened it, behind our own methods.
struct FaultFile {
  sqlite3_file file;  // first: SQLite sees a FaultFile as an sqlite3_file
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

int Close(sqlite3_file* file) {
  sqlite3_file* real = Real(file);
  // The base's result is kept, because the memory behind `real` is freed before returning.
  const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  sqlite3_free(real);
  return rc;
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (knobs.full) {
    // Counts refused writes only; a refused sync leaves the number alone.
    ++knobs.writesFailed;
    return SQLITE_FULL;
  }
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  if (knobs.full) return SQLITE_FULL;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* ours = reinterpret_cast<FaultFile*>(file);
  // SQLite calls xClose after a failed open only if pMethods is set. It stays null until the open
  // has succeeded, so the failure paths here do their own cleaning up.
  ours->file.pMethods = nullptr;
  ours->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
  if (!ours->real) return SQLITE_NOMEM;
  // Zeroed so that a null pMethods after xOpen reliably means the base set none.
  std::memset(ours->real, 0, static_cast<std::size_t>(base->szOsFile));
  const int rc = base->xOpen(base, name, ours->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    // A VFS may set pMethods even when its open fails, and the file must then still be closed.
    if (ours->real->pMethods) ours->real->pMethods->xClose(ours->real);
    sqlite3_free(ours->real);
    ours->real = nullptr;
    return rc;
  }
  ours->file.pMethods = &faultMethods;
  return SQLITE_OK;
}

}  // namespace

FaultKnobs& FaultVfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    base = sqlite3_vfs_find(nullptr);
    // Version 2 includes the shared-memory methods that WAL needs. The last two, for memory-mapped
    // reads, belong to version 3 and stay null.
    faultMethods = {2,         Close,  Read,     Write,     Truncate,   Sync,       FileSize,
                    Lock,      Unlock, CheckReservedLock,   FileControl, SectorSize, DeviceCharacteristics,
                    ShmMap,    ShmLock, ShmBarrier, ShmUnmap, nullptr,  nullptr};
    // Copying the base keeps its other entries, such as delete and access, working unchanged.
    faultVfs = *base;
    faultVfs.zName = kFaultVfs;
    // Covers the wrapper alone; Open allocates the base's file object separately.
    faultVfs.szOsFile = static_cast<int>(sizeof(FaultFile));
    faultVfs.xOpen = Open;
    faultVfs.pNext = nullptr;
    // The 0 keeps it from becoming the default, so connections that name no VFS bypass the knobs.
    sqlite3_vfs_register(&faultVfs, 0);
  });
  return knobs;
}

}  // namespace store_test
