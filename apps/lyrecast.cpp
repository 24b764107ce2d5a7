#include <iostream>
int main() {
    std::cerr << "lyrecast: the runner is being built\n";
    return 2;
}
