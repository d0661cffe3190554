#pragma once
// BEGIN IMMEDIATE: the write lock is taken at once (waiting the busy timeout),
// so a transaction never fails half-way for a lock. Rolls back unless committed.

namespace store::sqlite {

class Database;

class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();

 private:
  Database& db_;
  bool open_ = true;
};

}  // namespace store::sqlite
