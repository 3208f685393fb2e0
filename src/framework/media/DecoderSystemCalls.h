#pragma once

namespace fw {

// What the picture helper's decoders may still ask of the system once they are loaded: to
// read and write the descriptors the helper holds (its socket, the picture it was handed),
// to map memory that is never executable, to wait, to tell the time and to end. Nothing
// else: no file or socket is opened, no thread or process is started, no process is
// watched or signalled, no executable code is mapped. A call to start a process or to reach
// another one ends the helper at once, as no decoder makes one honestly; a new thread is
// refused (EAGAIN, as the system answers one past its limits), so that the helper keeps
// the few threads it started before the list; any other call not on the list fails
// (EPERM), as a library's probe for a file it may do without then fails the way a missing
// file does.
class DecoderSystemCalls {
public:
  // From now on, on every thread of the process, for good. False when the system refused
  // the list: the caller is then held by nothing and is to end. A system call of another
  // numbering than the process's own (x32's on x86-64), which none of the rules would read
  // as the call it is, ends the process too.
  static bool AllowOnly();

  // Memory mapped to be read is not made executable behind the list's back: a
  // READ_IMPLIES_EXEC personality the process inherited, which no rule can see, is cleared
  // for the calling thread and the threads it starts from then on (each thread keeps a
  // personality of its own, taken from the one that started it), as AllowOnly clears it for
  // its caller. False where the system refuses.
  static bool NoExecutableReads();
};

}  // namespace fw
