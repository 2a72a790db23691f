#include "channels/errno_codes.h"

#include <cerrno>

namespace quorvale {

namespace {

using namespace code;

struct FileRow {
  int err;
  ErrorCode openExisting, create, writeOut;
};

// Disk conditions read the same in every column: a read-only file system is a write-protected
// disk (70), a missing medium a disk that is not ready (71), a medium of the wrong kind 72, a
// device that is gone a missing drive (68), and a plain I/O error the general device error (57).
// EIO could also be called a write fault, but 25 is the printer-fault code that the error trap
// answers with "is the printer on?", which would mislead for a disk.
constexpr FileRow kFileRows[] = {
    // ENOENT on the first open means "create it", which the file system does; only a name that
    // is there yet leads to no file (a link to nothing) fails so.
    {ENOENT, kFileNotFound, kPathNotFound, kDeviceIoError},
    {ENOTDIR, kPathNotFound, kPathNotFound, kDeviceIoError},
    {ELOOP, kPathNotFound, kPathNotFound, kDeviceIoError},
    // Names the platform will not take.
    {ENAMETOOLONG, kBadFileName, kBadFileName, kDeviceIoError},
    {EINVAL, kBadFileName, kBadFileName, kPathFileAccessError},
    {EILSEQ, kBadFileName, kBadFileName, kPathFileAccessError},
    // No right to write here.
    {EACCES, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {EPERM, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {EISDIR, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {EFBIG, kPathFileAccessError, kPathFileAccessError, kDiskFull},
    {EOVERFLOW, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    // Another program holds the file shared or locked; or the disk is write-protected.
    {ETXTBSY, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    {EBUSY, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    {EAGAIN, kPermissionDenied, kPermissionDenied, kPermissionDenied},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, kPermissionDenied, kPermissionDenied, kPermissionDenied},
#endif
    {ENOLCK, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    {EDEADLK, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    {EROFS, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    // Out of handles; out of room for a new directory entry; out of room for the data.
    {EMFILE, kTooManyFiles, kTooManyFiles, kTooManyFiles},
    {ENFILE, kTooManyFiles, kTooManyFiles, kTooManyFiles},
    {ENOMEM, kTooManyFiles, kTooManyFiles, kDeviceIoError},
    {ENOSPC, kTooManyFiles, kTooManyFiles, kDiskFull},
    {EDQUOT, kTooManyFiles, kTooManyFiles, kDiskFull},
    // The disk itself.
    {EIO, kDeviceIoError, kDeviceIoError, kDeviceIoError},
    {ENXIO, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    {ENODEV, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    {ENOMEDIUM, kDiskNotReady, kDiskNotReady, kDiskNotReady},
    {EMEDIUMTYPE, kDiskMediaError, kDiskMediaError, kDiskMediaError},
};

// Anything else: a failed open is a device error; a failed create is "too many files", as
// creating has no better word for it; a refused write is an access error.
constexpr FileRow kFileOtherwise{0, kDeviceIoError, kTooManyFiles, kPathFileAccessError};

ErrorCode Column(const FileRow& row, FileStep step) {
  switch (step) {
    case FileStep::OpenExisting: return row.openExisting;
    case FileStep::Create: return row.create;
    case FileStep::WriteOut: return row.writeOut;
  }
  return row.writeOut;
}

struct PrinterRow {
  int err;
  ErrorCode open;
  PrinterByteFailure write;
};

constexpr PrinterRow kPrinterRows[] = {
    // Open succeeds on a healthy printer; these mean there is no printer to be had.
    {ENOENT, kDeviceUnavailable, {kDeviceIoError, false, false}},
    {ENOTDIR, kDeviceUnavailable, {kDeviceIoError, false, false}},
    {EISDIR, kDeviceUnavailable, {kDeviceIoError, false, false}},
    {ELOOP, kDeviceUnavailable, {kDeviceIoError, false, false}},
    {ENAMETOOLONG, kDeviceUnavailable, {kDeviceIoError, false, false}},
    {EROFS, kDeviceUnavailable, {kDeviceIoError, false, false}},
    // Refused without naming a condition.
    {EACCES, kDeviceUnavailable, {kDeviceUnavailable, false, false}},
    {EPERM, kDeviceUnavailable, {kDeviceUnavailable, false, false}},
    // Someone else has the printer, or it did not become ready.
    {EBUSY, kDeviceUnavailable, {kDeviceTimeout, false, false}},
    // A printer (or its print server) that did not answer in time, on connecting as on a byte.
    {ETIMEDOUT, kDeviceTimeout, {kDeviceTimeout, false, false}},
    // The printer is out of paper (a driver that checks at open, or at a byte).
    {ENOSPC, kOutOfPaper, {kOutOfPaper, false, false}},
    // Off-line, switched off or faulty; the status bits may say it is really the paper.
    {EIO, kDeviceFault, {kDeviceFault, true, false}},
    // The device went away while open (a USB printer switched off or unplugged; a pipe
    // standing in for the printer lost its reader): this connection will never work again.
    {ENODEV, kDeviceUnavailable, {kDeviceFault, false, true}},
    {ENXIO, kDeviceUnavailable, {kDeviceFault, false, true}},
    {EPIPE, kDeviceUnavailable, {kDeviceFault, false, true}},
};

constexpr PrinterRow kPrinterOtherwise{0, kDeviceUnavailable, {kDeviceIoError, false, false}};

const PrinterRow& FindPrinterRow(int err) {
  for (const PrinterRow& row : kPrinterRows)
    if (row.err == err) return row;
  return kPrinterOtherwise;
}

// Status bits of a parallel printer (the same on USB printers).
constexpr int kPaperOut = 0x20;
constexpr int kSelected = 0x10;
constexpr int kNoError = 0x08;

}  // namespace

ErrorCode FileErrorCode(FileStep step, int err) {
  for (const FileRow& row : kFileRows)
    if (row.err == err) return Column(row, step);
  return Column(kFileOtherwise, step);
}

ErrorCode PrinterOpenErrorCode(int err) { return FindPrinterRow(err).open; }

PrinterByteFailure PrinterWriteFailure(int err) { return FindPrinterRow(err).write; }

ErrorCode PrinterBusyErrorCode(int status) {
  if (status < 0) return kDeviceTimeout;
  if (status & kPaperOut) return kOutOfPaper;
  if (!(status & kSelected) || !(status & kNoError)) return kDeviceFault;
  return kDeviceTimeout;
}

ErrorCode PrinterFaultErrorCode(int status) {
  if (status >= 0 && (status & kPaperOut)) return kOutOfPaper;
  return kDeviceFault;
}

}  // namespace quorvale
