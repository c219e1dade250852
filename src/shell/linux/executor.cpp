// The main loop and worker pool on Linux: GLib's default main context, which GTK runs, and a
// GLib thread pool of four threads for blocking work.
#include <functional>

#include <glib.h>

#include "shell/shell.h"

namespace tessel::shell {

namespace {

class GlibExecutor final : public Executor {
public:
    GlibExecutor()
    {
        m_pool = g_thread_pool_new(&GlibExecutor::run_job, nullptr, 4, FALSE, nullptr);
    }

    void run_in_pool(std::function<void()> work) override
    {
        g_thread_pool_push(m_pool, new std::function<void()>(std::move(work)), nullptr);
    }

    void run_on_main(std::function<void()> work) override
    {
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &GlibExecutor::run_once,
            new std::function<void()>(std::move(work)), &GlibExecutor::free_job);
    }

private:
    static void run_job(gpointer data, gpointer)
    {
        auto* work = static_cast<std::function<void()>*>(data);
        (*work)();
        delete work;
    }

    static gboolean run_once(gpointer data)
    {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
    }

    static void free_job(gpointer data) { delete static_cast<std::function<void()>*>(data); }

    GThreadPool* m_pool;
};

}

Executor& executor()
{
    static GlibExecutor instance;
    return instance;
}

}
