// Sets or clears environment variables for one test and puts them back after.
#ifndef TESTS_PLATFORM_KERNEL_SCOPED_ENV_H
#define TESTS_PLATFORM_KERNEL_SCOPED_ENV_H

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace ovtest {

// Each change first records the variable's earlier state and then alters the environment; the
// destructor plays the records back. Copying is disabled, because two copies would each restore
// the same variables.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    ScopedEnv& set(const std::string& name, const std::string& value) {
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
        return *this;
    }
    ScopedEnv& unset(const std::string& name) {
        save(name);
        unsetenv(name.c_str());
        return *this;
    }

private:
    void save(const std::string& name) {
        // Only the state before the first change is kept, so setting a variable twice still
        // restores what the test found.
        if (saved_.count(name)) return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    // An empty optional means the variable was not set, which is different from being set to empty
    // text.
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace ovtest

#endif
