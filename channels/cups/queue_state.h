// What a print queue's state and reasons say about printing the next line on it.
#pragma once
#include <string>
#include <vector>

namespace quorvale {

struct QueueState {
  int state = 3;                     // 3 idle, 4 processing, 5 stopped
  std::vector<std::string> reasons;  // the queue's state reasons, keywords such as "media-empty-error"
  int jobs = 0;                      // the jobs it holds that are not done yet
};

// 0 when the queue can take the line, -ENOSPC when it has stopped for paper, -EIO when it has
// stopped for anything else.
int QueueStateErrno(const QueueState& queue);

// Whether a job of ours that waits on a queue that has not stopped waits its turn behind
// another job, which the queue is printing.
bool PrintsAnotherJobFirst(const QueueState& queue);

}  // namespace quorvale
