#ifndef CHECKOUT_H
#define CHECKOUT_H

// Runs the whole dialogue on std::cin and std::cout and returns the exit
// status: 0 done, 1 the input ended first, 2 the output could not be written.
int checkout();

#endif
