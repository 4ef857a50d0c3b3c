#pragma once
// Qt blends and scales pictures on its global thread pool, and starts the pool's threads at
// their first use: the login window's avatar and its first paint would otherwise wait on the
// window's thread while one thread per processor is made and first scheduled. Started while
// the window's thread still has other work (or waits for the fonts), they are ready by then.

class QThreadPool;

// Makes the pool (Qt's global one unless given) start all its threads now, without waiting
// for them. The threads end after the pool's idle time as any other of its threads. Where the
// pool cannot give each of its threads a task at once (a thread busy elsewhere), the tasks
// given threads let them go after a second at most.
void StartPaintWorkers(QThreadPool* pool = nullptr);
