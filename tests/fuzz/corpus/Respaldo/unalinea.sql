CREATE DATABASE datos1;
USE datos1;
CREATE TABLE t (
) TYPE=MyISAM;
INSERT INTO t VALUES (1,'create database a;');
insert into `t` values ('CREATE TABLE clientes (');
REPLACE INTO datos1.t (x) VALUES ('create database ba; create table t (');
  INSERT IGNORE INTO t VALUES ('a'),('create database datos1;');
-- INSERT INTO t VALUES ('create database a;');
CREATE TABLE clientes (
