// What a print queue's state and reasons say about printing the next line on it.
#pragma once
#include <string>
#include <vector>

namespace quorvale {

struct QueueState {
  int state = 3;                     // 3 idle, 4 processing, 5 stopped
  std::vector<std::string> reasons;  // the queue's state reasons, keywords such as "media-empty-error"
};

// 0 when the queue can take the line, -ENOSPC when it has stopped for paper, -EIO when it has
// stopped for anything else.
int QueueStateErrno(const QueueState& queue);

}  // namespace quorvale
