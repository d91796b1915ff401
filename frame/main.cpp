// Entry point of gedan.
int main() { return 0; }
