// What a print server reports of a listing's job once its document has ended, and what that
// means for the operator: whether a failure can still come of it, whether it failed, and
// whether it waits on someone.
#pragma once
#include <string>
#include <vector>

namespace quorvale {

struct JobReport {
  int state = 3;                     // 3 pending, 4 held, 5 processing, 6 stopped, 7 cancelled, 8 aborted, 9 completed
  std::vector<std::string> reasons;  // the job's state reasons ("job-hold-until-specified", ...)
  std::string holdUntil;             // when a hold ends: "no-hold" unless it was held on purpose
  std::vector<std::string> printerReasons;  // what the queue's printer says of it ("cups-waiting-for-job-completed")
  int processingSince = 0;                  // when the server last began to print it (seconds), 0 never
};

enum class JobOutlook {
  kFollow,    // still on its way to the printer, where it may yet fail: look again
  kServers,   // the server has it whole and nothing can come back that the operator could act on
  kFailed,    // it will not print: given up, or its document or the printer failed it
  kWaiting,   // it waits its turn: the queue's state says whether on the operator
  kRetrying,  // the printer failed it and the server keeps it for another try: see to the printer
};

// firstProcessingSince: processingSince as it was when the job was first seen printing, 0
// before that. A job begun again since then failed and is being tried again.
JobOutlook JudgeJob(const JobReport& job, int firstProcessingSince);

}  // namespace quorvale
